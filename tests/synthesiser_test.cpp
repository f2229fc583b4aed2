// The synthesiser's allocation-free voice stealing against JUCE's own rule: two synthesisers,
// one of each kind, get the same random notes, pedals and voice endings, and after every event
// every voice of the one must be in the state of the same voice of the other.

#include "engine/processor.h"
#include "engine/synthesiser.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Notes below 64 and notes from 64 up are different sounds, and the last two voices play only
// the low one, so the rule also meets voices that cannot take the sound.
struct LowSound final : juce::SynthesiserSound
{
    bool appliesToNote (int note) override  { return note < 64; }
    bool appliesToChannel (int) override    { return true; }
};

struct HighSound final : juce::SynthesiserSound
{
    bool appliesToNote (int note) override  { return note >= 64; }
    bool appliesToChannel (int) override    { return true; }
};

// Keeps only the state the stealing rule looks at; a released note sounds until told to end.
class TestVoice final : public juce::SynthesiserVoice
{
public:
    explicit TestVoice (bool playsEverySound) : everySound (playsEverySound) {}

    bool canPlaySound (juce::SynthesiserSound* sound) override
    {
        return everySound || dynamic_cast<LowSound*> (sound) != nullptr;
    }

    void startNote (int, float, juce::SynthesiserSound*, int) override {}

    void stopNote (float, bool allowTailOff) override
    {
        if (! allowTailOff)
            clearCurrentNote();
    }

    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    using juce::SynthesiserVoice::renderNextBlock;

    void endTail() { clearCurrentNote(); }

private:
    bool everySound;
};

void populate (juce::Synthesiser& synth, int numVoices)
{
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new TestVoice (i < numVoices - 2));

    synth.addSound (new LowSound());
    synth.addSound (new HighSound());
    synth.setCurrentPlaybackSampleRate (48000.0);
}

// Everything of a voice that the rule reads, and its start order among the others.
std::string describe (juce::Synthesiser& synth, int v)
{
    auto* voice = synth.getVoice (v);
    int startRank = 0;

    for (int other = 0; other < synth.getNumVoices(); ++other)
        startRank += synth.getVoice (other)->wasStartedBefore (*voice) ? 1 : 0;

    return "note " + std::to_string (voice->getCurrentlyPlayingNote())
         + (voice->isKeyDown() ? " key" : "") + (voice->isSustainPedalDown() ? " sustain" : "")
         + (voice->isSostenutoPedalDown() ? " sostenuto" : "") + " rank " + std::to_string (startRank);
}

bool allVoicesBusy (juce::Synthesiser& synth)
{
    for (int v = 0; v < synth.getNumVoices(); ++v)
        if (! synth.getVoice (v)->isVoiceActive())
            return false;

    return true;
}
} // namespace

TEST (Synthesiser, StealsTheVoiceJuceWouldSteal)
{
    for (const auto numVoices : { 3, 8, 20 })
    {
        for (std::uint32_t seed = 1; seed <= 30; ++seed)
        {
            SCOPED_TRACE ("voices " + std::to_string (numVoices) + ", seed " + std::to_string (seed));

            RadadUzadiSynthesiser ours;
            juce::Synthesiser juces;
            populate (ours, numVoices);
            populate (juces, numVoices);

            std::mt19937 random (seed);
            std::uniform_int_distribution<int> percent (0, 99), channel (1, 2);

            // A narrow range on even seeds makes repeated notes, and so the preference for a
            // voice already playing the note, common.
            std::uniform_int_distribution<int> note (seed % 2 == 0 ? 58 : 30, seed % 2 == 0 ? 70 : 100);
            int steals = 0;

            for (int step = 0; step < 500; ++step)
            {
                const auto ch = channel (random);
                const auto n = note (random);
                const auto action = percent (random);

                if (action < 55)
                {
                    steals += allVoicesBusy (juces) ? 1 : 0;
                    ours.noteOn (ch, n, 0.5f);
                    juces.noteOn (ch, n, 0.5f);
                }
                else if (action < 85)
                {
                    ours.noteOff (ch, n, 0.0f, true);
                    juces.noteOff (ch, n, 0.0f, true);
                }
                else if (action < 90)
                {
                    const auto down = percent (random) < 50;
                    ours.handleSustainPedal (ch, down);
                    juces.handleSustainPedal (ch, down);
                }
                else if (action < 93)
                {
                    const auto down = percent (random) < 50;
                    ours.handleSostenutoPedal (ch, down);
                    juces.handleSostenutoPedal (ch, down);
                }
                else
                {
                    // A released voice comes to the end of its tail.
                    const auto v = (int) (random() % (std::uint32_t) numVoices);

                    if (juces.getVoice (v)->isPlayingButReleased())
                    {
                        dynamic_cast<TestVoice*> (ours.getVoice (v))->endTail();
                        dynamic_cast<TestVoice*> (juces.getVoice (v))->endTail();
                    }
                }

                for (int v = 0; v < numVoices; ++v)
                    ASSERT_EQ (describe (ours, v), describe (juces, v)) << "step " << step << ", voice " << v;
            }

            EXPECT_GT (steals, 20);
        }
    }
}

TEST (Synthesiser, ProcessorStealsWithTheAllocationFreeRule)
{
    RadadUzadiAudioProcessor processor;
    juce::Synthesiser& synth = processor.synth;

    EXPECT_NE (dynamic_cast<RadadUzadiSynthesiser*> (&synth), nullptr);
    EXPECT_LE (synth.getNumVoices(), RadadUzadiSynthesiser::maxStealCandidates);
}
