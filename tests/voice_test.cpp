/*
 * Tests for RadadUzadiVoice and RadadUzadiSound, driven through a juce::Synthesiser the way a
 * processor would drive them. Patch holds the parameter defaults, and applyTo sends them through
 * every voice setter. VoiceRig builds the synth with its voices and one sound, pushes the patch
 * before every rendered block, and builds note-on and note-off MIDI. The tests cover how note and
 * oscillator frequencies are derived, the sample-rate fallback, the envelope gain law and how the
 * voice mixes into the output. They also cover when a voice is freed, release and voice stealing,
 * the modulation matrix sums and which MIDI messages have no effect.
 */
#include "engine/voice.h"
#include "tests/test_helpers.h"

#include <gtest/gtest.h>

namespace
{
constexpr double testRate = 44100.0;
constexpr int testBlock = 512;

// The layout's defaults, as the parameter push would deliver them.
struct Patch
{
    // juce::ADSR::Parameters in attack, decay, sustain, release order: 0.1 s stages with sustain
    // 0.8.
    juce::ADSR::Parameters env1 { 0.1f, 0.1f, 0.8f, 0.1f };
    juce::ADSR::Parameters env2 { 0.1f, 0.1f, 0.8f, 0.1f };
    float lowPassCutoff = 20000.0f, lowPassQ = 0.1f;
    float highPassCutoff = 20.0f, highPassQ = 0.1f;
    // Each oscillator has waveform 0 with no transpose and no detune.
    std::array<OscSettings, 3> osc { { { 0, 0.33f, 0, 0.0f }, { 0, 0.33f, 0, 0.0f }, { 0, 0.33f, 0, 0.0f } } };
    std::array<int, 2> lfoWave { 0, 0 };
    std::array<float, 2> lfoRate { 1.0f, 1.0f };
    std::array<float, 2> lfoDepth { 0.5f, 0.5f };
    // Only entry 0 is non-zero, which routes the first envelope fully to amplitude (see the
    // amplitude sum in ModulationSumsFollowTheMatrix).
    ModulationAmounts matrix = [] { ModulationAmounts m {}; m[0] = 1.0f; return m; }();

    // Every setter is called on each push, even with unchanged values. Several tests depend on
    // this re-sending not disturbing a running note.
    void applyTo (RadadUzadiVoice& voice) const
    {
        voice.setEnvelopeParameters (0, env1);
        voice.setEnvelopeParameters (1, env2);
        voice.setFilterParameters (0, lowPassCutoff, lowPassQ);
        voice.setFilterParameters (1, highPassCutoff, highPassQ);

        for (int k = 0; k < 3; ++k)
            voice.setOscillatorSettings (k, osc[(size_t) k]);

        for (int k = 0; k < 2; ++k)
            voice.setLfoParameters (k, lfoWave[(size_t) k], lfoRate[(size_t) k], lfoDepth[(size_t) k]);

        voice.setModulationMatrix (matrix);
    }
};

// A synthesiser with voices of this system and its sound, driven the way the processor does.
class VoiceRig
{
public:
    explicit VoiceRig (int numVoices = 1, double rate = testRate, int block = testBlock)
        : blockSize (block)
    {
        // With a rate of zero or less the synth's playback rate is left unset, but the voices are
        // still prepared at testRate.
        if (rate > 0.0)
            synth.setCurrentPlaybackSampleRate (rate);

        for (int i = 0; i < numVoices; ++i)
        {
            auto* v = new RadadUzadiVoice();
            // The synthesiser owns the voices and the sound added to it.
            synth.addVoice (v);
            v->prepare (rate > 0.0 ? rate : testRate, block);
        }

        synth.addSound (new RadadUzadiSound());
        // The patch is pushed once so the voices hold it before any note starts.
        push();
    }

    // The cast is valid because the constructor adds only RadadUzadiVoice voices.
    RadadUzadiVoice& voice (int index = 0) { return *dynamic_cast<RadadUzadiVoice*> (synth.getVoice (index)); }

    void push()
    {
        for (int i = 0; i < synth.getNumVoices(); ++i)
            patch.applyTo (voice (i));
    }

    // Renders one block (pushing first, as every processBlock does) with the given events.
    juce::AudioBuffer<float> block (const juce::MidiBuffer& midi = {}, int numSamples = -1)
    {
        // A negative numSamples means the rig's full block size.
        const auto n = numSamples < 0 ? blockSize : numSamples;
        juce::AudioBuffer<float> out (2, n);
        out.clear();
        // Pushing before every render means a patch change between blocks takes effect on the next
        // block.
        push();
        synth.renderNextBlock (out, midi, 0, n);
        return out;
    }

    // Renders numSamples in blocks, appended into one mono buffer (channel 0).
    juce::AudioBuffer<float> run (int numSamples, const juce::MidiBuffer& firstBlockMidi = {})
    {
        juce::AudioBuffer<float> all (1, numSamples);
        bool first = true;

        // The last block may be short: 1000 samples with 512 blocks render as 512 then 488. Only
        // the first block carries the given MIDI.
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, numSamples - start);
            auto out = block (first ? firstBlockMidi : juce::MidiBuffer(), n);
            all.copyFrom (0, start, out, 0, 0, n);
            first = false;
        }

        return all;
    }

    static juce::MidiBuffer noteOn (int note, juce::uint8 velocity = 127, int position = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), position);
        return midi;
    }

    static juce::MidiBuffer noteOff (int note, int position = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOff (1, note), position);
        return midi;
    }

    Patch patch;
    juce::Synthesiser synth;
    int blockSize;
};
} // namespace

// The sound applies to every note and channel tried. The voice accepts a sound only when the
// pointer is not null.
TEST (Voice, SoundAcceptsEveryNoteAndChannel)
{
    RadadUzadiSound sound;
    RadadUzadiVoice voice;

    for (int note : { 0, 60, 127 })
        EXPECT_TRUE (sound.appliesToNote (note));

    for (int channel : { 1, 10, 16 })
        EXPECT_TRUE (sound.appliesToChannel (channel));

    EXPECT_TRUE (voice.canPlaySound (&sound));
    EXPECT_FALSE (voice.canPlaySound (nullptr));
}

TEST (Voice, NoteFrequenciesFromNoteTransposeAndDetune)
{
    VoiceRig rig;
    rig.synth.noteOn (1, 69, 1.0f);
    auto& bank = rig.voice().oscillatorBank;

    // Note 69 with no transpose or detune is exactly 440 Hz on every oscillator.
    EXPECT_EQ (bank.noteFrequency, 440.0);

    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ (bank.oscFrequency[k], 440.0);
        EXPECT_EQ (bank.oscillators[k].getFrequency(), 440.0);
        EXPECT_EQ (bank.oscillators[k].getSampleRate(), testRate);
    }

    // The note frequency is rounded to single precision before it is widened again.
    rig.synth.allNotesOff (0, false);
    rig.patch.osc[1] = { 2, 0.33f, 7, 0.0f };
    rig.patch.osc[2] = { 3, 0.33f, -12, 25.0f };
    rig.push();
    rig.synth.noteOn (1, 60, 1.0f);

    // Note 60 is nine semitones below 440 Hz. The frequency is rounded to float, giving about
    // 261.6255798, so it differs from the double-precision value.
    const auto f60 = (double) (float) (440.0 * std::pow (2.0, -9.0 / 12.0));
    EXPECT_EQ (bank.noteFrequency, f60);
    EXPECT_NEAR (bank.noteFrequency, 261.6255798, 1.0e-6);
    EXPECT_NE (bank.noteFrequency, 440.0 * std::pow (2.0, -9.0 / 12.0));

    // An oscillator's frequency is 2^(detune/1200) times the note frequency, then
    // 2^(transpose/12). Oscillator 2 is 25 cents up and one octave down.
    EXPECT_EQ (bank.oscFrequency[1], (std::pow (2.0, 0.0 / 1200.0) * f60) * std::pow (2.0, 7 / 12.0));
    EXPECT_EQ (bank.oscFrequency[2], (std::pow (2.0, 25.0 / 1200.0) * f60) * std::pow (2.0, -12 / 12.0));
    EXPECT_EQ (bank.oscillators[1].getWaveform(), 2);
    EXPECT_EQ (bank.oscillators[2].getWaveform(), 3);
    EXPECT_EQ (bank.oscillators[2].getFrequency(), bank.oscFrequency[2]);
}

TEST (Voice, NoteBeforeAnyRateIsSetPlaysAt44100)
{
    // With no playback rate the voice reports 0, but starting a note falls back to 44100 for the
    // oscillators and both mono filter specs.
    VoiceRig rig (1, 0.0);
    ASSERT_EQ (rig.voice().getSampleRate(), 0.0);

    rig.synth.noteOn (1, 69, 1.0f);
    auto& voice = rig.voice();

    EXPECT_EQ (voice.oscillatorBank.sampleRate, 44100.0);

    for (auto& oscillator : voice.oscillatorBank.oscillators)
        EXPECT_EQ (oscillator.getSampleRate(), 44100.0);

    EXPECT_EQ (voice.lowPassSection.spec.sampleRate, 44100.0);
    EXPECT_EQ (voice.lowPassSection.spec.numChannels, 1u);
    EXPECT_EQ (voice.highPassSection.spec.sampleRate, 44100.0);
}

TEST (Voice, SustainHoldsFourthPowerOfEnvelopeTimesVelocity)
{
    // With sustain 1 the gain is exactly 1, so that render is the filtered oscillator sum.
    const int length = 12000;
    const int from = 9000; // past attack and decay (0.2 s)

    VoiceRig reference;
    reference.patch.env1.sustain = 1.0f;
    const auto sum = reference.run (length, VoiceRig::noteOn (69, 127));

    for (auto velocity : { (juce::uint8) 127, (juce::uint8) 64 })
    {
        SCOPED_TRACE (velocity);
        VoiceRig rig;
        const auto out = rig.run (length, VoiceRig::noteOn (69, velocity));
        const auto gain = juce::MidiMessage::noteOn (1, 69, velocity).getFloatVelocity();
        const auto expectedGain = std::pow (0.8f, 4.0f) * gain;

        EXPECT_NEAR (std::pow (0.8f, 4.0f), 0.4096f, 1.0e-6f);

        for (int i = from; i < length; ++i)
            ASSERT_EQ (out.getSample (0, i), expectedGain * sum.getSample (0, i)) << i;

        // The loudness floor stops the exact comparison from passing on silence.
        EXPECT_GT (testing_helpers::rms (out, 0, from, length - from), 0.01);
    }
}

TEST (Voice, AddsItsSignalEquallyIntoEveryChannelFromStartSample)
{
    VoiceRig rig;
    rig.synth.noteOn (1, 69, 1.0f);
    rig.push();

    juce::AudioBuffer<float> out (3, 300);

    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (out.getWritePointer (c), 0.25f, 300);

    // The voice adds its buffer into all three channels from sample 40 for 256 samples, so samples
    // 0..39 and 296..299 keep the 0.25 fill.
    rig.voice().renderNextBlock (out, 40, 256);

    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (out.getSample (0, i), 0.25f);

    bool sounded = false;

    for (int i = 40; i < 296; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), 0.25f + rig.voice().voiceBuffer.getSample (0, i - 40));
        ASSERT_EQ (out.getSample (1, i), out.getSample (0, i));
        ASSERT_EQ (out.getSample (2, i), out.getSample (0, i));
        sounded = sounded || out.getSample (0, i) != 0.25f;
    }

    EXPECT_TRUE (sounded);
    EXPECT_EQ (out.getSample (0, 299), 0.25f);
}

TEST (Voice, SilentWithoutEnvelopeRoutesToAmpButAssignedUntilEnvelopesEnd)
{
    VoiceRig rig;
    // An empty matrix gives an amplitude sum of zero, so the output is silent. The voice still
    // stays active until both envelopes finish, 0.1 s after note-off.
    rig.patch.matrix = {};
    auto out = rig.run (4096, VoiceRig::noteOn (60));

    EXPECT_TRUE (testing_helpers::isSilent (out));
    EXPECT_TRUE (rig.voice().isVoiceActive());

    rig.block (VoiceRig::noteOff (60));
    EXPECT_TRUE (rig.voice().isVoiceActive()); // releasing for 0.1 s

    rig.run (8192);
    EXPECT_FALSE (rig.voice().isVoiceActive());
}

TEST (Voice, FreesItselfAtTheEndOfTheBlockInWhichTheLaterEnvelopeEnds)
{
    // The second envelope, routed nowhere, releases longer than the first.
    const int block = 64;
    VoiceRig rig (1, testRate, block);
    // Release is 0.5 s on env2 against 0.1 s on env1, so env2 alone decides when the voice is
    // freed.
    rig.patch.env2 = { 0.1f, 0.1f, 0.8f, 0.5f };

    const int heldSamples = 64 * 200;
    rig.run (heldSamples, VoiceRig::noteOn (60));

    // Where a separate envelope with the same settings reaches idle after the note-off.
    juce::ADSR reference;
    reference.setParameters (rig.patch.env2);
    reference.noteOn();

    for (int i = 0; i < heldSamples; ++i)
        reference.getNextSample();

    reference.noteOff();
    int releaseSamples = 0;

    while (reference.isActive())
    {
        reference.getNextSample();
        ++releaseSamples;
    }

    ASSERT_GT (releaseSamples, 0.1 * testRate);
    // The note-off block is block 0. With 64-sample blocks, a last release sample at index 22049
    // would fall in block 344.
    const int lastBlock = (releaseSamples - 1) / block; // block holding the last envelope sample

    rig.block (VoiceRig::noteOff (60));

    for (int b = 1; b < lastBlock; ++b)
        rig.block();

    EXPECT_TRUE (rig.voice().isVoiceActive());
    EXPECT_TRUE (rig.voice().env2.isActive());
    EXPECT_FALSE (rig.voice().env1.isActive());

    // The voice is freed at the end of the block that holds env2's last sample.
    rig.block();
    EXPECT_FALSE (rig.voice().isVoiceActive());
}

TEST (Voice, ReleaseFromDecayRunsItsFullTimeEvenAtSustainZero)
{
    const int block = 64;

    for (auto sustain : { 0.0f, 0.5f })
    {
        SCOPED_TRACE (sustain);
        VoiceRig rig (1, testRate, block);
        // A 2 s decay keeps the level above 0.8 after 100 blocks, well above either sustain, so
        // the release starts during decay.
        rig.patch.env1 = { 0.01f, 2.0f, sustain, 0.5f };
        rig.patch.env2 = rig.patch.env1;
        rig.run (block * 100, VoiceRig::noteOn (60)); // decaying, well above the sustain level

        auto& voice = rig.voice();
        const auto level = voice.env1Values[block - 1];
        ASSERT_GT (level, 0.8f);

        // The release falls linearly from that level over 0.5 s, whatever the push repeats.
        rig.block (VoiceRig::noteOff (60));
        // The drop over the first release block, divided by 64, gives the per-sample step. A
        // linear release then puts block b's first sample at level - step/64*(b*64+1).
        const auto step = level - voice.env1Values[block - 1];

        // 0.5 s at 44100 is 22050 samples, which is 344 whole blocks of 64.
        const int blocksToEnd = (int) (0.5 * testRate) / block;

        for (int b = 1; b < blocksToEnd - 1; ++b)
        {
            rig.block();
            ASSERT_TRUE (voice.isVoiceActive()) << b;
            ASSERT_NEAR (voice.env1Values[0], level - step / (float) block * (float) (b * block + 1), 1.0e-3f) << b;
        }

        for (int b = 0; b < 4; ++b)
            rig.block();

        EXPECT_FALSE (voice.isVoiceActive());
    }
}

TEST (Voice, StopWithoutTailOffFreesAtOnce)
{
    VoiceRig rig;
    rig.run (1024, VoiceRig::noteOn (60));
    ASSERT_TRUE (rig.voice().isVoiceActive());

    // Stopping without a tail-off frees the voice at once, and the next block renders silence.
    rig.voice().stopNote (0.0f, false);
    EXPECT_FALSE (rig.voice().isVoiceActive());
    EXPECT_TRUE (testing_helpers::isSilent (rig.block()));
}

TEST (Voice, StolenVoiceAttacksFromItsPresentLevel)
{
    // With a single voice, note 72 steals the voice from note 60 while note 60 sits at sustain
    // 0.8.
    VoiceRig rig; // one voice: the second note steals it
    rig.run (testBlock * 20, VoiceRig::noteOn (60));

    auto& voice = rig.voice();
    const auto level = voice.env1Values[testBlock - 1];
    ASSERT_FLOAT_EQ (level, 0.8f);

    rig.block (VoiceRig::noteOn (72), 1);

    EXPECT_EQ (voice.getCurrentlyPlayingNote(), 72);
    EXPECT_EQ (voice.oscillatorBank.noteFrequency, (double) (float) (440.0 * std::pow (2.0, 3.0 / 12.0)));

    // The stolen envelope continues from 0.8 and gains one attack step of 1/(0.1*44100) on its
    // first sample, rather than restarting from zero.
    const auto attackStep = (float) (1.0f / (0.1f * testRate));
    EXPECT_FLOAT_EQ (voice.env1Values[0], level + attackStep);
}

TEST (Voice, LfoOnAmpOnlyLowersTheAmplitude)
{
    VoiceRig rig;
    rig.patch.env1.sustain = 1.0f;
    // Entry 8 routes LFO 1 to amplitude. With env1 at sustain 1, the gain is min(1, l1+1), which
    // stays 1 for a non-negative LFO and dips to near 0 at its trough.
    rig.patch.matrix[8] = 1.0f;
    rig.patch.lfoDepth[0] = 1.0f;
    rig.patch.lfoRate[0] = 10.0f;
    rig.run (testBlock * 20, VoiceRig::noteOn (60));

    auto& voice = rig.voice();
    float lowest = 1.0f;
    int positives = 0, negatives = 0;

    // At 10 Hz one cycle is 4410 samples, less than 20 blocks of 512.
    for (int b = 0; b < 20; ++b) // a full LFO cycle and more
    {
        rig.block();

        for (int i = 0; i < testBlock; ++i)
        {
            const auto l1 = voice.lfos[0].getValue (i);
            const auto amp = voice.amplitudeModulation (i);

            if (l1 >= 0.0f)
            {
                ASSERT_EQ (amp, 1.0f);
                ++positives;
            }
            else
            {
                ASSERT_EQ (amp, l1 + 1.0f);
                ++negatives;
            }

            lowest = juce::jmin (lowest, amp);
        }
    }

    EXPECT_GT (positives, 0);
    EXPECT_GT (negatives, 0);
    EXPECT_LT (lowest, 1.0e-3f);
}

TEST (Voice, PitchRouteSumOfOneIsFourOctavesOnEveryOscillator)
{
    VoiceRig rig;
    rig.patch.env1.sustain = 1.0f;
    rig.patch.env2.sustain = 1.0f;
    // Entries 3 and 7 route both envelopes to pitch. At sustain 1 they sum to 1, which is 4800
    // cents: four octaves, a ratio of exactly 16.
    rig.patch.matrix[3] = 0.5f;
    rig.patch.matrix[7] = 0.5f;
    rig.patch.osc[1].transpose = 7;
    rig.patch.osc[2].detune = -30.0f;
    rig.run (testBlock * 20, VoiceRig::noteOn (45));
    rig.block();

    auto& voice = rig.voice();

    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (voice.pitchModulation (k, 0), 4800.0f);
        EXPECT_EQ (voice.pitchModulation (k, testBlock - 1), 4800.0f);

        const auto ratio = (float) std::pow (2.0, 4800.0 / 1200.0);
        ASSERT_EQ (ratio, 16.0f);
        EXPECT_EQ (voice.oscillatorBank.oscillators[(size_t) k].getFrequency(),
                   16.0 * voice.oscillatorBank.oscFrequency[(size_t) k]);
    }

    // Note 45 is two octaves below 440 Hz, so the unmodulated base is exactly 110 Hz.
    EXPECT_EQ (voice.oscillatorBank.oscFrequency[0], 110.0);
}

TEST (Voice, ModulationSumsFollowTheMatrix)
{
    VoiceRig rig;
    ModulationAmounts m {};

    // Distinct amounts 0.05*(i+1), from 0.05 up to 0.8, make each matrix slot separately visible.
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = 0.05f * (float) (i + 1);

    rig.patch.matrix = m;
    rig.patch.lfoWave = { 2, 3 };
    rig.run (2048, VoiceRig::noteOn (60));

    auto& voice = rig.voice();

    for (int i : { 0, 100, testBlock - 1 })
    {
        const auto e1 = voice.env1Values[i], e2 = voice.env2Values[i];
        const auto l1 = voice.lfos[0].getValue (i), l2 = voice.lfos[1].getValue (i);

        // Slots come in rows of four per source (env1, env2, LFO1, LFO2), each row holding
        // amplitude, low-pass cutoff, high-pass cutoff and pitch in that order. The amplitude
        // multiplies the clamped envelope sum by the clamped LFO sum plus one.
        EXPECT_EQ (voice.lpfCutoffModulation (i), ((e1 * m[1] + e2 * m[5]) + l1 * m[9]) + l2 * m[13]);
        EXPECT_EQ (voice.hpfCutoffModulation (i), ((e1 * m[2] + e2 * m[6]) + l1 * m[10]) + l2 * m[14]);
        EXPECT_EQ (voice.pitchModulation (1, i), (((e1 * m[3] + e2 * m[7]) + l1 * m[11]) + l2 * m[15]) * 4800.0f);

        const auto clamp = [] (float x) { return x < 0.0f ? 0.0f : juce::jmin (1.0f, x); };
        EXPECT_EQ (voice.amplitudeModulation (i), clamp (e1 * m[0] + e2 * m[4]) * clamp ((l1 * m[8] + l2 * m[12]) + 1.0f));
    }
}

TEST (Voice, HeldNoteFollowsOscillatorChangesWithoutPhaseReset)
{
    VoiceRig rig;
    rig.run (testBlock * 2, VoiceRig::noteOn (69));

    auto& oscillator = rig.voice().oscillatorBank.oscillators[0];
    const auto phase = oscillator.getPhase();
    ASSERT_GT (phase, 0.0);

    // Changing oscillator 0's settings during a held note keeps its phase. The frequency becomes
    // 440*2^(10/1200)*2.
    rig.patch.osc[0] = { 3, 0.5f, 12, 10.0f };
    rig.push();

    EXPECT_EQ (oscillator.getPhase(), phase);
    EXPECT_EQ (oscillator.getWaveform(), 3);
    EXPECT_EQ (rig.voice().oscillatorBank.oscFrequency[0], (std::pow (2.0, 10.0 / 1200.0) * 440.0) * std::pow (2.0, 1.0));
    EXPECT_EQ (oscillator.getFrequency(), rig.voice().oscillatorBank.oscFrequency[0]);
}

TEST (Voice, PitchWheelControllersAndPressureChangeNothing)
{
    // Pitch wheel, controllers, aftertouch and channel pressure must leave the output
    // bit-identical to a plain note.
    VoiceRig plain, touched;
    const auto a = plain.run (4096, VoiceRig::noteOn (64));

    auto midi = VoiceRig::noteOn (64);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16000), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 20);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 5), 30);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 64, 90), 40);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 70), 50);
    const auto b = touched.run (4096, midi);

    EXPECT_TRUE (testing_helpers::identical (a, b));
}

TEST (Voice, SettersReachTheirSections)
{
    RadadUzadiVoice voice;
    voice.prepare (48000.0, 128);

    EXPECT_EQ (voice.blockSize, 128);
    EXPECT_EQ (voice.voiceBuffer.getNumChannels(), 1);
    EXPECT_EQ (voice.voiceBuffer.getNumSamples(), 128);
    EXPECT_EQ (voice.lfos[1].sampleRate, 48000.0);

    // Setter indices select sections: envelope 1 is env2, filter 1 is the high-pass, and LFO 0 is
    // lfos[0]. Sections that are not addressed keep their defaults.
    voice.setEnvelopeParameters (1, { 0.5f, 0.6f, 0.7f, 0.8f });
    EXPECT_EQ (voice.env2.getParameters().release, 0.8f);
    EXPECT_EQ (voice.env1.getParameters().release, juce::ADSR::Parameters().release);

    voice.setFilterParameters (1, 300.0f, 2.5f);
    EXPECT_EQ (voice.highPassSection.baseCutoff, 300.0f);
    EXPECT_EQ (voice.highPassSection.resonance, 2.5f);
    EXPECT_EQ (voice.lowPassSection.baseCutoff, 2000.0f);

    voice.setLfoParameters (0, 2, 3.0f, 0.25f);
    EXPECT_EQ (voice.lfos[0].rate, 3.0f);
    // The LFO increment is recomputed at the prepared 48000 Hz rate.
    EXPECT_EQ (voice.lfos[0].increment, (3.0f * 6.2831855f) / 48000.0f);
    EXPECT_EQ (voice.lfos[0].depth, 0.25f);
    EXPECT_EQ (voice.lfos[0].waveform, 2);

    ModulationAmounts m {};
    m[14] = 0.75f;
    voice.setModulationMatrix (m);
    EXPECT_EQ (voice.modMatrix, m);
}
