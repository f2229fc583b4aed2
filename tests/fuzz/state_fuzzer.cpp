// libFuzzer target for the state loader. Each input is handed to setStateInformation of a
// processor that starts from its default state; then
//  - a block the loader must reject (no magic, a bad length, text that is not XML or that the
//    XML parser cannot be trusted with, another root) must have changed no parameter;
//  - after any block every parameter must lie inside its range;
//  - a short block renders with a note, so that whatever was loaded reaches the audio path.
// Any violation aborts, which libFuzzer reports with the input that caused it.
//
// With TAMRO_FUZZ_WRITE_SEEDS=<dir> it writes real state blocks into <dir> and exits; they are
// the seed corpus (scripts/sanitizers.sh does this before each run).

#include "engine/processor.h"
#include "engine/state_block.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
struct Harness
{
    Harness()
    {
        processor.prepareToPlay (48000.0, 64);
        processor.getStateInformation (defaultState);
        midi.ensureSize (256);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    RadadUzadiAudioProcessor processor;
    juce::MemoryBlock defaultState;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;
};

// Never destroyed: libFuzzer may leave through exit() at any point.
Harness& harness()
{
    static auto* instance = new Harness();
    return *instance;
}

std::vector<float> rawValues (RadadUzadiAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back (processor.apvts.getRawParameterValue (ranged->getParameterID())->load());

    return values;
}

[[noreturn]] void fail (const char* what, const juce::String& id, float value)
{
    std::fprintf (stderr, "state fuzzer: %s: %s = %g\n", what, id.toRawUTF8(), (double) value);
    std::abort();
}

void checkEveryParameterInRange (RadadUzadiAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = ranged->getParameterID();
        const auto value = processor.apvts.getRawParameterValue (id)->load();
        const auto& range = ranged->getNormalisableRange();

        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail ("parameter outside its range", id, value);

        const auto normalised = parameter->getValue();

        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail ("normalised value outside 0..1", id, normalised);
    }
}

void writeSeed (const juce::File& dir, const juce::String& name, const juce::MemoryBlock& block)
{
    if (! dir.getChildFile (name).replaceWithData (block.getData(), block.getSize()))
    {
        std::fprintf (stderr, "cannot write %s\n", dir.getChildFile (name).getFullPathName().toRawUTF8());
        std::exit (1);
    }
}

void writeSeeds (const char* path)
{
    auto& processor = harness().processor;
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    dir.createDirectory();

    writeSeed (dir, "default", harness().defaultState);

    std::mt19937 random (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int i = 0; i < 3; ++i)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (unit (random));

        juce::MemoryBlock block;
        processor.getStateInformation (block);
        writeSeed (dir, "random-" + juce::String (i), block);
    }

    // The same tree under a lower-case root, with an entry that names no parameter.
    auto state = processor.apvts.copyState();
    auto xml = state.createXml();
    xml->setTagName ("params");
    auto* foreign = xml->createNewChildElement ("PARAM");
    foreign->setAttribute ("id", "osc9_level");
    foreign->setAttribute ("value", 0.5);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    writeSeed (dir, "lower-case-root", block);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness();

    if (const auto* dir = std::getenv ("TAMRO_FUZZ_WRITE_SEEDS"))
    {
        writeSeeds (dir);
        std::exit (0);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& h = harness();
    auto& processor = h.processor;

    processor.setStateInformation (h.defaultState.getData(), (int) h.defaultState.getSize());
    const auto before = rawValues (processor);

    // The loader's own reading of the block; JUCE's getXmlFromBinary can hang on some inputs.
    const auto xml = readStateBlockXml (data, (int) size);
    const auto mustReject = xml == nullptr || ! xml->getTagName().equalsIgnoreCase (processor.apvts.state.getType().toString());

    processor.setStateInformation (data, (int) size);
    const auto after = rawValues (processor);

    if (mustReject && std::memcmp (before.data(), after.data(), before.size() * sizeof (float)) != 0)
    {
        for (size_t i = 0; i < before.size(); ++i)
            if (std::memcmp (&before[i], &after[i], sizeof (float)) != 0)
                fail ("a rejected block changed a parameter",
                      dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[(int) i])->getParameterID(), after[i]);
    }

    checkEveryParameterInRange (processor);

    h.midi.clear();
    h.midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    h.midi.addEvent (juce::MidiMessage::noteOff (1, 60), 32);
    processor.processBlock (h.buffer, h.midi);

    return 0;
}
