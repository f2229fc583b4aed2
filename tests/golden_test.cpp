// Renders of fixed scenarios through the processor, compared block by block with hashes of
// the exact output recorded in golden_reference.h. Any change to a single bit of any sample
// fails, so engine optimisations must leave the arithmetic exactly as it was.
//
// To record new references deliberately (after an intended change of the sound), run
//   TAMRO_REGENERATE_GOLDEN=1 tamro_tests --gtest_filter='Golden.*'
// which rewrites tests/golden_reference.h in the source tree; then rebuild and commit it.
// The hashes hold for x86-64 with glibc's libm, where this project is built and tested: another
// libm (its sin, tan and pow) or fused multiply-adds would change the last bits.

#include "engine/processor.h"
#include "golden_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>

namespace
{
struct Scenario
{
    std::string name;
    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    int numChannels = 2;
    int numBlocks = 100;
    std::function<void (RadadUzadiAudioProcessor&)> setUp;
    std::function<void (RadadUzadiAudioProcessor&, int block, juce::MidiBuffer&)> perBlock;
    std::function<int (int block)> blockSize; // empty: always maxBlockSize
};

void set (RadadUzadiAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::String osc (int k, const char* suffix)   { return "osc" + juce::String (k) + suffix; }
juce::String route (int s, int t)              { return getModRouteParameterId (s, t); }

void noteOn (juce::MidiBuffer& midi, int note, float velocity, int position = 0)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), position);
}

void noteOff (juce::MidiBuffer& midi, int note, int position = 0)
{
    midi.addEvent (juce::MidiMessage::noteOff (1, note), position);
}

// A chord held from block 0 and released at releaseBlock.
std::function<void (RadadUzadiAudioProcessor&, int, juce::MidiBuffer&)> chord (std::vector<int> notes, int releaseBlock)
{
    return [notes, releaseBlock] (RadadUzadiAudioProcessor&, int block, juce::MidiBuffer& midi)
    {
        for (size_t i = 0; i < notes.size(); ++i)
        {
            if (block == 0)
                noteOn (midi, notes[i], 0.4f + 0.1f * (float) i, (int) i * 37);

            if (block == releaseBlock)
                noteOff (midi, notes[i], (int) i * 11);
        }
    };
}

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> list;

    list.push_back ({ "default 48k", 48000.0, 512, 2, 80, {}, chord ({ 60, 64, 67 }, 50), {} });
    list.push_back ({ "default 44k1 blocks of 256", 44100.0, 256, 2, 150, {}, chord ({ 48, 55, 72, 79 }, 100), {} });

    for (int w = 0; w < 4; ++w)
    {
        list.push_back ({ "waveform " + std::to_string (w) + " with transpose and detune", 48000.0, 512, 2, 60,
                          [w] (RadadUzadiAudioProcessor& p)
                          {
                              const int transposes[] = { 0, 12, -7 };
                              const float detunes[] = { 0.0f, 7.0f, -13.0f };
                              const float levels[] = { 0.5f, 0.3f, 0.8f };

                              for (int k = 0; k < 3; ++k)
                              {
                                  set (p, osc (k, "_wave"), (float) w);
                                  set (p, osc (k, "_transpose"), (float) transposes[k]);
                                  set (p, osc (k, "_detune"), detunes[k]);
                                  set (p, osc (k, "_level"), levels[k]);
                              }
                          },
                          chord ({ 45, 69, 93 }, 40), {} });
    }

    list.push_back ({ "mixed waveforms", 48000.0, 512, 2, 60,
                      [] (RadadUzadiAudioProcessor& p)
                      {
                          for (int k = 0; k < 3; ++k)
                              set (p, osc (k, "_wave"), (float) (k + 1));
                      },
                      chord ({ 57, 61, 64 }, 45), {} });

    list.push_back ({ "all routes on with both LFOs", 48000.0, 512, 2, 100,
                      [] (RadadUzadiAudioProcessor& p)
                      {
                          for (int s = 0; s < 4; ++s)
                              for (int t = 0; t < 4; ++t)
                                  set (p, route (s, t), 1.0f);

                          set (p, "lfo0_rate", 10.0f);
                          set (p, "lfo1_rate", 10.0f);
                          set (p, "lfo0_depth", 1.0f);
                          set (p, "lfo1_wave", 1.0f);

                          for (int k = 0; k < 3; ++k)
                              set (p, osc (k, "_wave"), 3.0f);

                          set (p, "delay_mix", 0.5f);
                      },
                      chord ({ 48, 52, 55, 60, 64, 67, 71, 74 }, 80), {} });

    list.push_back ({ "LFO shapes on cutoffs, pitch and amp", 44100.0, 512, 2, 120,
                      [] (RadadUzadiAudioProcessor& p)
                      {
                          set (p, route (2, 0), 1.0f);
                          set (p, route (2, 1), 0.3f);
                          set (p, route (3, 2), 0.6f);
                          set (p, route (3, 3), 0.02f);
                          set (p, "lfo0_depth", 1.0f);
                          set (p, "lfo1_depth", 0.7f);
                          set (p, "lfo0_rate", 4.5f);
                          set (p, "lfo1_rate", 0.3f);
                          set (p, "filter1_cutoff", 3000.0f);
                          set (p, "filter2_cutoff", 200.0f);
                      },
                      [] (RadadUzadiAudioProcessor& p, int block, juce::MidiBuffer& midi)
                      {
                          if (block % 30 == 0)
                          {
                              set (p, "lfo0_wave", (float) ((block / 30) % 4));
                              set (p, "lfo1_wave", (float) ((block / 30 + 2) % 4));
                          }

                          chord ({ 50, 62 }, 100) (p, block, midi);
                      },
                      {} });

    list.push_back ({ "filter sweeps", 48000.0, 512, 2, 120,
                      [] (RadadUzadiAudioProcessor& p)
                      {
                          for (int k = 0; k < 3; ++k)
                              set (p, osc (k, "_wave"), 2.0f);

                          set (p, route (1, 1), 0.4f);
                          set (p, route (1, 2), 0.2f);
                          set (p, "adsr2_attack", 0.5f);
                          set (p, "adsr2_sustain", 0.3f);
                      },
                      [] (RadadUzadiAudioProcessor& p, int block, juce::MidiBuffer& midi)
                      {
                          set (p, "filter1_cutoff", 20000.0f * std::pow (0.95f, (float) block));
                          set (p, "filter1_q", 0.1f + 0.15f * (float) (block % 60));
                          set (p, "filter2_cutoff", 20.0f + 25.0f * (float) block);
                          set (p, "filter2_q", 5.0f - 0.04f * (float) block);
                          chord ({ 40, 52, 59 }, 90) (p, block, midi);
                      },
                      {} });

    list.push_back ({ "transpose and detune while held", 48000.0, 512, 2, 80, {},
                      [] (RadadUzadiAudioProcessor& p, int block, juce::MidiBuffer& midi)
                      {
                          if (block % 8 == 0)
                          {
                              set (p, osc (0, "_transpose"), (float) ((block / 8) % 25 - 12));
                              set (p, osc (1, "_detune"), (float) ((block * 13) % 201 - 100));
                              set (p, osc (2, "_transpose"), (float) (48 - block));
                              set (p, osc (2, "_wave"), (float) ((block / 8) % 4));
                          }

                          chord ({ 62, 66 }, 70) (p, block, midi);
                      },
                      {} });

    list.push_back ({ "note storm with stealing and pedals", 48000.0, 128, 2, 400, {},
                      [] (RadadUzadiAudioProcessor& p, int block, juce::MidiBuffer& midi)
                      {
                          std::mt19937 random ((std::uint32_t) block * 7919u + 1u);

                          // One draw per statement: the order in which a call's arguments are
                          // evaluated differs between compilers.
                          for (int e = 0; e < 3; ++e)
                          {
                              const auto position = (int) (random() % 128);
                              const auto velocity = 0.2f + (float) (random() % 80) / 100.0f;
                              const auto note = 30 + (int) (random() % 70);
                              noteOn (midi, note, velocity, position);
                          }

                          if (block % 3 == 0)
                          {
                              const auto position = (int) (random() % 128);
                              const auto note = 30 + (int) (random() % 70);
                              noteOff (midi, note, position);
                          }

                          if (block % 50 == 10)
                              midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 5);

                          if (block % 50 == 35)
                              midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 90);

                          if (block == 300)
                              midi.addEvent (juce::MidiMessage::allNotesOff (1), 64);

                          juce::ignoreUnused (p);
                      },
                      {} });

    list.push_back ({ "delay with moving time", 44100.0, 512, 2, 200,
                      [] (RadadUzadiAudioProcessor& p)
                      {
                          set (p, "delay_mix", 0.5f);
                          set (p, "delay_feedback", 0.8f);
                          set (p, "delay_time", 120.0f);
                      },
                      [] (RadadUzadiAudioProcessor& p, int block, juce::MidiBuffer& midi)
                      {
                          if (block == 60)
                              set (p, "delay_time", 1500.0f);

                          if (block == 120)
                              set (p, "delay_time", 333.0f);

                          if (block == 150)
                              set (p, "delay_mix", 1.0f);

                          chord ({ 72 }, 5) (p, block, midi);

                          if (block == 90)
                              noteOn (midi, 79, 1.0f, 100);

                          if (block == 92)
                              noteOff (midi, 79);
                      },
                      {} });

    list.push_back ({ "envelopes, levels and gain moved", 48000.0, 512, 2, 120, {},
                      [] (RadadUzadiAudioProcessor& p, int block, juce::MidiBuffer& midi)
                      {
                          if (block % 10 == 0)
                          {
                              const auto step = (float) (block / 10);
                              set (p, "adsr1_attack", 0.01f + 0.05f * step);
                              set (p, "adsr1_decay", 0.3f - 0.02f * step);
                              set (p, "adsr1_sustain", std::fmod (0.2f + 0.13f * step, 1.0f));
                              set (p, "adsr1_release", 0.05f + 0.1f * step);
                              set (p, osc (1, "_level"), std::fmod (0.1f + 0.29f * step, 1.0f));
                              set (p, "master_gain", 0.5f + 0.1f * step);
                          }

                          if (block % 20 == 0)
                              noteOn (midi, 55 + block / 20, 0.9f, 200);

                          if (block % 20 == 12)
                              noteOff (midi, 55 + block / 20, 300);
                      },
                      {} });

    list.push_back ({ "extreme pitch", 48000.0, 512, 2, 40,
                      [] (RadadUzadiAudioProcessor& p)
                      {
                          for (int k = 0; k < 3; ++k)
                          {
                              set (p, osc (k, "_wave"), (float) (k + 1));
                              set (p, osc (k, "_transpose"), 48.0f);
                          }

                          set (p, route (0, 3), 1.0f);
                          set (p, route (2, 3), 1.0f);
                          set (p, "lfo0_depth", 1.0f);
                      },
                      chord ({ 100, 127 }, 30), {} });

    list.push_back ({ "LFO on amp through its troughs", 48000.0, 512, 2, 100,
                      [] (RadadUzadiAudioProcessor& p)
                      {
                          set (p, route (3, 0), 1.0f);
                          set (p, "lfo1_depth", 1.0f);
                          set (p, "lfo1_rate", 2.0f);
                          set (p, route (1, 0), 0.5f);
                      },
                      chord ({ 64 }, 90), {} });

    list.push_back ({ "mono output in uneven blocks", 48000.0, 512, 1, 160, {},
                      [] (RadadUzadiAudioProcessor& p, int block, juce::MidiBuffer& midi)
                      {
                          if (block == 0)
                              set (p, "delay_mix", 0.3f);

                          chord ({ 60, 63, 67 }, 120) (p, block, midi);
                      },
                      [] (int block) { const int sizes[] = { 512, 100, 1, 37, 256, 511 }; return sizes[block % 6]; } });

    return list;
}

using Hashes = std::vector<std::uint64_t>;

std::uint64_t hashBlock (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    std::uint64_t hash = 14695981039346656037ull;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (buffer.getReadPointer (c));

        for (size_t i = 0; i < (size_t) numSamples * sizeof (float); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    }

    return hash;
}

Hashes render (const Scenario& scenario, bool& audible)
{
    RadadUzadiAudioProcessor processor;

    if (scenario.setUp)
        scenario.setUp (processor);

    processor.prepareToPlay (scenario.sampleRate, scenario.maxBlockSize);

    juce::AudioBuffer<float> buffer (scenario.numChannels, scenario.maxBlockSize);
    juce::MidiBuffer midi;
    Hashes hashes;
    audible = false;

    for (int block = 0; block < scenario.numBlocks; ++block)
    {
        const auto n = scenario.blockSize ? scenario.blockSize (block) : scenario.maxBlockSize;
        midi.clear();

        if (scenario.perBlock)
            scenario.perBlock (processor, block, midi);

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), scenario.numChannels, n);
        processor.processBlock (view, midi);
        hashes.push_back (hashBlock (view, n));
        audible = audible || view.getMagnitude (0, n) > 0.0f;
    }

    return hashes;
}

juce::File referenceFile()
{
    return juce::File (__FILE__).getSiblingFile ("golden_reference.h");
}

void writeReferences (const std::map<std::string, Hashes>& all)
{
    juce::String text;
    text << "// Output hashes of the golden scenarios, one per block (FNV-1a over the samples' bytes).\n"
         << "// Written by golden_test.cpp with TAMRO_REGENERATE_GOLDEN=1; do not edit by hand.\n"
         << "#pragma once\n\n#include <cstdint>\n#include <map>\n#include <string>\n#include <vector>\n\n"
         << "inline const std::map<std::string, std::vector<std::uint64_t>> goldenReference {\n";

    for (const auto& [name, hashes] : all)
    {
        text << "    { \"" << name << "\", {";

        for (size_t i = 0; i < hashes.size(); ++i)
            text << (i % 4 == 0 ? "\n        " : " ") << "0x" << juce::String::toHexString ((juce::int64) hashes[i]).paddedLeft ('0', 16) << "ull,";

        text << "\n    } },\n";
    }

    text << "};\n";
    ASSERT_TRUE (referenceFile().replaceWithText (text, false, false, "\n")) << referenceFile().getFullPathName();
}
} // namespace

TEST (Golden, RendersMatchTheRecordedReference)
{
    const auto regenerate = std::getenv ("TAMRO_REGENERATE_GOLDEN") != nullptr;
    std::map<std::string, Hashes> all;

    for (const auto& scenario : scenarios())
    {
        SCOPED_TRACE (scenario.name);
        bool audible = false;
        const auto hashes = render (scenario, audible);
        EXPECT_TRUE (audible);
        all[scenario.name] = hashes;

        if (regenerate)
            continue;

        const auto reference = goldenReference.find (scenario.name);

        if (reference == goldenReference.end())
        {
            ADD_FAILURE() << "no reference recorded; see golden_test.cpp";
            continue;
        }

        EXPECT_EQ (reference->second.size(), hashes.size());
        const auto common = std::min (hashes.size(), reference->second.size());
        const auto firstDifference = std::mismatch (hashes.begin(), hashes.begin() + (long) common, reference->second.begin()).first;
        EXPECT_EQ (firstDifference, hashes.begin() + (long) common)
            << "first differing block: " << (firstDifference - hashes.begin());
    }

    if (regenerate)
    {
        writeReferences (all);
        std::printf ("golden references written to %s\n", referenceFile().getFullPathName().toRawUTF8());
    }
}

// The same scenario rendered twice gives the same output, so the references test the engine
// and not leftover state.
TEST (Golden, RenderingIsRepeatable)
{
    const auto list = scenarios();
    bool audible = false;

    for (const auto* name : { "note storm with stealing and pedals", "all routes on with both LFOs" })
    {
        const auto it = std::find_if (list.begin(), list.end(), [name] (const Scenario& s) { return s.name == name; });
        ASSERT_NE (it, list.end());
        EXPECT_EQ (render (*it, audible), render (*it, audible)) << name;
    }
}
