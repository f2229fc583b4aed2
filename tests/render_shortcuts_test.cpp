// The voice takes shortcuts while its own modulation callbacks are installed: the pitch is
// asked once per sample for all three oscillators, an unrouted cutoff skips its modulation, an
// unrouted LFO only advances, and powers are reused while their inputs stand still. Installing
// equivalent callbacks of another type turns every shortcut off, so two voices, one of each
// kind, must render the same bits for any settings.

#include "engine/voice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// Holds a synthesiser with exactly one voice and one sound, so every note goes to the same voice;
// the synthesiser takes ownership of both, and voice is only a raw pointer into it.
struct Rig
{
    // The playback rate is set before the voice is added, and the voice is prepared for blocks of
    // up to 256 samples, the largest block the first test renders.
    explicit Rig (double rate)
    {
        synth.setCurrentPlaybackSampleRate (rate);
        voice = new RadadUzadiVoice();
        synth.addVoice (voice);
        synth.addSound (new RadadUzadiSound());
        voice->prepare (rate, 256);
    }

    // Callbacks that compute the same as the voice's own, but are not of their types.
    void replaceCallbacks()
    {
        // Each lambda captures the raw voice pointer and passes its arguments on unchanged to the
        // member of the matching name, so the values stay those of the voice's own callbacks;
        // pitchMod forwards two integers, the other three forward one.
        auto* v = voice;
        v->oscillatorBank.pitchMod = [v] (int k, int i) { return v->pitchModulation (k, i); };
        v->lowPassSection.cutoffMod = [v] (int i) { return v->lpfCutoffModulation (i); };
        v->highPassSection.cutoffMod = [v] (int i) { return v->hpfCutoffModulation (i); };
        v->ampStage.ampMod = [v] (int i) { return v->amplitudeModulation (i); };
    }

    juce::Synthesiser synth;
    RadadUzadiVoice* voice = nullptr;
};

// Draws one complete set of voice settings from the caller's generator; a single object is applied
// to both voices, so they always receive identical settings.
struct RandomPatch
{
    explicit RandomPatch (std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto chance = [&] (float p) { return unit (random) < p; };

        // About 60% of the amounts are exactly 0, so many routes stay unrouted and the shortcuts
        // for unrouted targets get taken; the rest are uniform in [0, 1).
        for (auto& amount : matrix)
            amount = chance (0.6f) ? 0.0f : unit (random);

        for (int k = 0; k < 2; ++k)
        {
            // In juce::ADSR::Parameters order: attack 0.001 to 0.201 s, decay 0.01 to 0.31 s,
            // sustain 0 to 1, release 0.01 to 0.31 s.
            env[k] = { 0.001f + unit (random) * 0.2f, 0.01f + unit (random) * 0.3f, unit (random), 0.01f + unit (random) * 0.3f };
            // Cutoff spans 20 to 20000 Hz, q 0.1 to 10.1, wave index 0 to 3, LFO rate 0.1 to 10
            // and depth 0 to 1.
            cutoff[k] = 20.0f + unit (random) * 19980.0f;
            q[k] = 0.1f + unit (random) * 10.0f;
            lfoWave[k] = (int) (random() % 4);
            lfoRate[k] = 0.1f + unit (random) * 9.9f;
            lfoDepth[k] = unit (random);
        }

        // Each oscillator gets an integer 0 to 3, a value in [0, 1), an integer from -24 to 24
        // (random() % 49 gives 0 to 48) and a whole number from -100 to 100 stored as a float.
        for (auto& o : osc)
            o = { (int) (random() % 4), unit (random), (int) (random() % 49) - 24, (float) ((int) (random() % 201) - 100) };
    }

    void applyTo (RadadUzadiVoice& voice) const
    {
        for (int k = 0; k < 2; ++k)
        {
            voice.setEnvelopeParameters (k, env[k]);
            voice.setFilterParameters (k, cutoff[k], q[k]);
            voice.setLfoParameters (k, lfoWave[k], lfoRate[k], lfoDepth[k]);
        }

        for (int k = 0; k < 3; ++k)
            voice.setOscillatorSettings (k, osc[(size_t) k]);

        voice.setModulationMatrix (matrix);
    }

    ModulationAmounts matrix {};
    juce::ADSR::Parameters env[2];
    float cutoff[2], q[2], lfoRate[2], lfoDepth[2];
    int lfoWave[2];
    std::array<OscSettings, 3> osc;
};
} // namespace

// 24 seeds, the odd ones at 44100 Hz and the even ones at 48000 Hz; each seed builds fresh rigs,
// so no state carries over between seeds.
TEST (RenderShortcuts, GiveTheSameSamplesAsThePlainArithmetic)
{
    for (std::uint32_t seed = 1; seed <= 24; ++seed)
    {
        SCOPED_TRACE (seed);
        const auto rate = seed % 2 == 0 ? 48000.0 : 44100.0;
        // fast keeps the voice's own callbacks; only plain has them replaced.
        Rig fast (rate), plain (rate);
        std::mt19937 random (seed);
        juce::AudioBuffer<float> fastOut (2, 256), plainOut (2, 256);
        juce::MidiBuffer noMidi;

        // Over 80 blocks: a new patch at blocks 0, 10, ..., 70, a note at 0, 25, 50 and 75, and a
        // release at 18, 43 and 68.
        for (int block = 0; block < 80; ++block)
        {
            // New settings now and then, notes started, stolen and released.
            if (block % 10 == 0)
            {
                const RandomPatch patch (random);
                patch.applyTo (*fast.voice);
                patch.applyTo (*plain.voice);
            }

            if (block % 25 == 0)
            {
                const auto note = 30 + (int) (random() % 60);
                fast.synth.noteOn (1, note, 0.8f);
                plain.synth.noteOn (1, note, 0.8f);
                // Done after each noteOn and before that block renders, so plain's replaced
                // callbacks are in place before any sample of the new note is produced.
                plain.replaceCallbacks();
            }

            if (block % 25 == 18)
            {
                // allowTailOff is true, so the release stage is rendered and compared as well.
                fast.synth.allNotesOff (1, true);
                plain.synth.allNotesOff (1, true);
            }

            // Blocks 3, 10, 17, ... render 37 samples and the rest 256, so block starts drift away
            // from multiples of 256.
            const auto n = block % 7 == 3 ? 37 : 256;
            // Cleared every block, so samples past n are zero in both buffers and the 256-sample
            // comparison still holds for the short blocks.
            fastOut.clear();
            plainOut.clear();
            fast.synth.renderNextBlock (fastOut, noMidi, 0, n);
            plain.synth.renderNextBlock (plainOut, noMidi, 0, n);

            // memcmp compares bits, so even a last-bit rounding difference or a zero of the other
            // sign fails; only channel 0 is compared.
            ASSERT_EQ (std::memcmp (fastOut.getReadPointer (0), plainOut.getReadPointer (0), sizeof (float) * 256), 0) << "block " << block;
            // The phases must match exactly, since an LFO that was only advanced can be routed by
            // the next patch and must continue from the same point.
            ASSERT_EQ (fast.voice->lfos[0].phase, plain.voice->lfos[0].phase) << "block " << block;
            ASSERT_EQ (fast.voice->lfos[1].phase, plain.voice->lfos[1].phase) << "block " << block;
        }
    }
}

// The filter section's unmodulated path against its ordinary one with a callback that gives
// exactly 0, while base cutoff and resonance move.
TEST (RenderShortcuts, UnmodulatedFilterMatchesAZeroModulation)
{
    for (const auto type : { juce::dsp::StateVariableTPTFilterType::lowpass, juce::dsp::StateVariableTPTFilterType::highpass })
    {
        VoiceFilter fast, plain;
        const juce::dsp::ProcessSpec spec { 48000.0, 256, 1 };
        fast.baseCutoff = plain.baseCutoff = 800.0f;
        fast.prepare (spec, type);
        plain.prepare (spec, type);
        // A callback that returns exactly 0 keeps plain on the ordinary modulated path.
        plain.cutoffMod = [] (int) { return 0.0f; };

        juce::AudioBuffer<float> a (1, 256), b (1, 256);
        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int block = 0; block < 40; ++block)
        {
            if (block % 4 == 0)
            {
                // Every fourth block the base settings jump: block 4 gives 20 + 600 × 4 = 2420 Hz
                // and resonance 0.1 + 0.5 × 4 = 2.1, block 12 gives 7220 Hz and 1.1.
                fast.baseCutoff = plain.baseCutoff = 20.0f + 600.0f * (float) (block % 13);
                fast.resonance = plain.resonance = 0.1f + 0.5f * (float) (block % 5);
            }

            for (int i = 0; i < 256; ++i)
            {
                // One noise draw feeds both buffers, so the inputs are identical.
                const auto x = noise (random);
                a.setSample (0, i, x);
                b.setSample (0, i, x);
            }

            fast.processUnmodulated (a, 256);
            plain.process (b, 256);

            ASSERT_EQ (std::memcmp (a.getReadPointer (0), b.getReadPointer (0), sizeof (float) * 256), 0) << "block " << block;
            // Besides the samples, cutoff, resonance and smoother value must agree, so the next
            // block starts both filters from the same state.
            ASSERT_EQ (fast.filter.getCutoffFrequency(), plain.filter.getCutoffFrequency());
            ASSERT_EQ (fast.filter.getResonance(), plain.filter.getResonance());
            ASSERT_EQ (fast.cutoffSmoother.getCurrentValue(), plain.cutoffSmoother.getCurrentValue());
        }
    }
}

TEST (RenderShortcuts, LfoAdvanceMovesThePhaseAsFillBlockDoes)
{
    VoiceLfo advanced, filled;

    for (auto* lfo : { &advanced, &filled })
    {
        lfo->prepare (44100.0, 512);
        lfo->setRate (7.3f);
    }

    for (int block = 0; block < 200; ++block)
    {
        // Block sizes run from 1 to 512: block 0 gives 1, block 1 gives 38, block 14 gives 1 + 518
        // % 512 = 7, never above the 512 prepared.
        const auto n = 1 + (block * 37) % 512;
        advanced.advance (n);
        filled.fillBlock (n);
        // Exact equality after every block, so rounding drift building up across blocks would
        // show.
        ASSERT_EQ (advanced.phase, filled.phase) << "block " << block;
    }
}
