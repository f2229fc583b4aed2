// Offline render through the real processor at 48 kHz in 512-sample blocks. For each scenario
// it prints the real-time factor (audio seconds rendered per CPU second of this thread) and the
// CPU time per voice-sample (both timed around processBlock only), and a hash of the rendered
// output, which must not change when the engine is made faster.
//
//   tamro_bench [--seconds S] [--repeats R] [--scenario a|b|c]

#include "engine/processor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace
{
// Every timing and count below assumes these two values; the hash also changes if either does,
// since blocks then fall on different samples.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// MIDI note numbers, all started on channel 1 in the first block and never released, so all eight
// keep sounding in every scenario.
const int heldNotes[] = { 48, 52, 55, 60, 64, 67, 71, 74 };

// One benchmark case: key is what --scenario matches, setUp adjusts parameters before
// prepareToPlay, and noteStorm adds one extra note-on to every block after the first.
struct Scenario
{
    const char* key;
    const char* title;
    std::function<void (RadadUzadiAudioProcessor&)> setUp;
    bool noteStorm;
};

// Figures from one run; outputHash is the running FNV-1a value, seeded in run with the 64-bit
// offset basis.
struct Result
{
    double realTimeFactor = 0.0;
    double nanosecondsPerVoiceSample = 0.0;
    double averageVoices = 0.0;
    unsigned long long outputHash = 0;
};

// CPU time of the calling thread only, so time spent in other threads or waiting is not counted in
// the figures.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// Value is in the parameter's own units and is converted to the normalised 0..1 range before it is
// set; an unknown id ends the process with status 1, so a renamed parameter stops the benchmark
// instead of quietly rendering another patch.
void setParameter (RadadUzadiAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);

    if (parameter == nullptr)
    {
        std::fprintf (stderr, "no parameter %s\n", id.toRawUTF8());
        std::exit (1);
    }

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Every modulation route at 1.0, both LFO rates at 10, all three oscillator waveforms at choice 3
// and the delay mix at 0.5.
void setWorstCase (RadadUzadiAudioProcessor& processor)
{
    for (int s = 0; s < numModSources; ++s)
        for (int t = 0; t < numModTargets; ++t)
            setParameter (processor, getModRouteParameterId (s, t), 1.0f);

    for (auto* lfo : { "lfo0", "lfo1" })
        setParameter (processor, juce::String (lfo) + "_rate", 10.0f);

    for (int k = 0; k < 3; ++k)
        setParameter (processor, "osc" + juce::String (k) + "_wave", 3.0f);

    setParameter (processor, "delay_mix", 0.5f);
}

// FNV-1a over the bytes of the rendered floats.
void hashSamples (unsigned long long& hash, const float* samples, int count)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (samples);

    // Byte-wise FNV-1a with the 64-bit prime; the hash is carried across calls, so the order of
    // channels and blocks counts, and any change in a float's bits, even 0.0 against -0.0, changes
    // the result.
    for (size_t i = 0; i < (size_t) count * sizeof (float); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
}

Result run (const Scenario& scenario, double seconds)
{
    // A new processor for every run, so no voice, delay or parameter state carries from one repeat
    // to the next.
    RadadUzadiAudioProcessor processor;
    scenario.setUp (processor);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Reserves space up front so that adding a few events per block needs no allocation inside the
    // timed loop.
    midi.ensureSize (4096);

    // Truncated to whole blocks: 20 s gives 20 * 48000 / 512 = 1875 blocks, while 1 s gives 93.75,
    // so 93 blocks; audioSeconds below counts only the blocks actually rendered.
    const auto blocks = (int) (seconds * sampleRate / blockSize);
    int nextStormNote = 0;
    long long voiceSamples = 0;
    double cpu = 0.0;
    Result result;
    result.outputHash = 14695981039346656037ull;

    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();

        if (b == 0)
            for (auto n : heldNotes)
                midi.addEvent (juce::MidiMessage::noteOn (1, n, 0.8f), 0);

        if (scenario.noteStorm && b > 0)
        {
            // Notes are never released, so once all voices sound every new one steals.
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + nextStormNote, 0.8f), 0);
            // Step 7 modulo 60 visits 0, 7, 14, ... 56, 3, 10, ..., so notes 36 to 95 are all used
            // before any repeats.
            nextStormNote = (nextStormNote + 7) % 60;
        }

        // Only processBlock is timed; voice counting and hashing stay outside the measured span.
        const auto start = threadCpuSeconds();
        processor.processBlock (buffer, midi);
        cpu += threadCpuSeconds() - start;

        // Voices are sampled after the block and each active one counts a whole block, so a voice
        // that ends inside a block is not counted and one that starts inside it counts in full.
        for (int v = 0; v < processor.synth.getNumVoices(); ++v)
            if (processor.synth.getVoice (v)->isVoiceActive())
                voiceSamples += blockSize;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            hashSamples (result.outputHash, buffer.getReadPointer (c), blockSize);
    }

    const auto audioSeconds = (double) blocks * blockSize / sampleRate;

    result.realTimeFactor = audioSeconds / cpu;
    result.nanosecondsPerVoiceSample = voiceSamples > 0 ? cpu * 1.0e9 / (double) voiceSamples : 0.0;
    // Mean active voices per sample: with the eight held notes sounding in every block, this is
    // 8.00.
    result.averageVoices = (double) voiceSamples / ((double) blocks * blockSize);
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 20.0;
    int repeats = 3;
    const char* only = nullptr;

    for (int i = 1; i < argc; ++i)
    {
        // Each option needs a following value; an unknown flag or a flag without a value prints
        // usage and exits with status 2. atof and atoi give 0 for non-numeric text, and the repeat
        // count is raised to at least 1.
        if (std::strcmp (argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--repeats") == 0 && i + 1 < argc)
            repeats = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--scenario") == 0 && i + 1 < argc)
            only = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: %s [--seconds S] [--repeats R] [--scenario a|b|c]\n", argv[0]);
            return 2;
        }
    }

    // JUCE is set up before any processor is built and stays set up until main returns.
    juce::ScopedJuceInitialiser_GUI juce;

    const std::vector<Scenario> scenarios {
        { "a", "default patch, 8 held notes", [] (RadadUzadiAudioProcessor&) {}, false },
        { "b", "worst case, 8 held notes", setWorstCase, false },
        { "c", "note storm, a new note every block", [] (RadadUzadiAudioProcessor&) {}, true },
    };

    std::printf ("Tamro offline render: %.0f Hz, %d-sample blocks, %.0f s of audio per run, best of %d\n\n",
                 sampleRate, blockSize, seconds, repeats);
    std::printf ("%-40s %16s %14s %8s  %s\n", "scenario", "real-time factor", "ns/voice-sample", "voices", "output hash");

    for (const auto& scenario : scenarios)
    {
        // A key that matches no scenario prints only the header lines.
        if (only != nullptr && std::strcmp (only, scenario.key) != 0)
            continue;

        // Starts at zero, so the first run with a positive factor replaces it; the run with the
        // highest real-time factor wins, and its hash is printed.
        Result best;

        for (int r = 0; r < repeats; ++r)
        {
            const auto result = run (scenario, seconds);

            if (result.realTimeFactor > best.realTimeFactor)
                best = result;
        }

        const auto title = juce::String (scenario.key) + ") " + scenario.title;
        std::printf ("%-40s %15.1fx %14.2f %8.2f  %016llx\n", title.toRawUTF8(), best.realTimeFactor,
                     best.nanosecondsPerVoiceSample, best.averageVoices, best.outputHash);
        std::fflush (stdout);
    }

    return 0;
}
