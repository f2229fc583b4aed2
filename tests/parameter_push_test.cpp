/*
 * Checks how parameter values travel from the processor's value tree into the voices and the
 * master delay. Each section reader fills one settings record from a prefix. readModulationMatrix
 * fills a flat array indexed source × 4 + target. pushParameters takes a ResolvedEngineParameters
 * built from the tree and writes every voice of the engine's own voice type, plus a StereoDelay.
 * The helpers give each parameter a distinct in-range value and compare every field with the
 * tree's raw value, so a field read from the wrong parameter shows as a mismatch. The processor
 * tests show the same push happening in prepareToPlay and again when processBlock runs.
 */
#include "engine/parameter_push.h"
#include "engine/processor.h"
#include "tests/test_helpers.h"

#include <gtest/gtest.h>

using testing_helpers::setParameter;

namespace
{
// A voice of another kind, which the push must pass over.
class ForeignVoice final : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    // clearCurrentNote marks this voice free to the synthesiser again. The other overrides do
    // nothing, so this voice carries none of the fields the push writes.
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    using juce::SynthesiserVoice::renderNextBlock;
};

// Non-default values for every parameter the push reads, each within its range.
void setDistinctValues (juce::AudioProcessorValueTreeState& tree)
{
    setParameter (tree, "adsr1_attack", 0.2f);
    setParameter (tree, "adsr1_decay", 0.3f);
    setParameter (tree, "adsr1_sustain", 0.4f);
    setParameter (tree, "adsr1_release", 0.5f);
    setParameter (tree, "adsr2_attack", 1.2f);
    setParameter (tree, "adsr2_decay", 1.3f);
    setParameter (tree, "adsr2_sustain", 0.6f);
    setParameter (tree, "adsr2_release", 1.5f);
    setParameter (tree, "filter1_cutoff", 5000.0f);
    setParameter (tree, "filter1_q", 2.5f);
    setParameter (tree, "filter2_cutoff", 150.0f);
    setParameter (tree, "filter2_q", 0.7f);

    // Oscillator k gets waveform index k + 1, level 0.1 × (k + 2), transpose k × 12 − 12 and
    // detune 7 − k. So osc0 gets 1, 0.2, −12, 7 and osc2 gets 3, 0.4, 12, 5, and no two
    // oscillators share a value.
    for (int k = 0; k < 3; ++k)
    {
        const auto prefix = "osc" + juce::String (k);
        setParameter (tree, prefix + "_wave", (float) (k + 1));
        setParameter (tree, prefix + "_level", 0.1f * (float) (k + 2));
        setParameter (tree, prefix + "_transpose", (float) (k * 12 - 12));
        setParameter (tree, prefix + "_detune", (float) (7 - k));
    }

    setParameter (tree, "lfo0_wave", 2.0f);
    setParameter (tree, "lfo0_rate", 3.5f);
    setParameter (tree, "lfo0_depth", 0.25f);
    setParameter (tree, "lfo1_wave", 3.0f);
    setParameter (tree, "lfo1_rate", 7.0f);
    setParameter (tree, "lfo1_depth", 0.75f);

    // Route (s, t) gets 0.01 × (s × 4 + t + 1), one step above its flat index. ADSR1 → Amp becomes
    // 0.01 instead of its default 1, and the last route of a 4 × 4 matrix gets 0.16.
    for (int s = 0; s < numModSources; ++s)
        for (int t = 0; t < numModTargets; ++t)
            setParameter (tree, getModRouteParameterId (s, t), 0.01f * (float) (s * 4 + t + 1));

    setParameter (tree, "delay_time", 750.0f);
    setParameter (tree, "delay_feedback", 0.6f);
    setParameter (tree, "delay_mix", 0.4f);
}

// Compares every per-voice field the push writes with the tree's raw value. Integer fields are
// compared with the raw float cast to int. Each oscillator's waveform is checked twice, in its
// settings record and in the oscillator itself, so the push has to reach both.
void expectVoiceHolds (RadadUzadiVoice& voice, juce::AudioProcessorValueTreeState& tree)
{
    using testing_helpers::rawValue;

    const std::array<juce::ADSR*, 2> envelopes { &voice.env1, &voice.env2 };

    for (size_t e = 0; e < 2; ++e)
    {
        const auto prefix = "adsr" + juce::String ((int) e + 1);
        const auto& p = envelopes[e]->getParameters();
        EXPECT_EQ (p.attack, rawValue (tree, prefix + "_attack"));
        EXPECT_EQ (p.decay, rawValue (tree, prefix + "_decay"));
        EXPECT_EQ (p.sustain, rawValue (tree, prefix + "_sustain"));
        EXPECT_EQ (p.release, rawValue (tree, prefix + "_release"));
    }

    EXPECT_EQ (voice.lowPassSection.baseCutoff, rawValue (tree, "filter1_cutoff"));
    EXPECT_EQ (voice.lowPassSection.resonance, rawValue (tree, "filter1_q"));
    EXPECT_EQ (voice.highPassSection.baseCutoff, rawValue (tree, "filter2_cutoff"));
    EXPECT_EQ (voice.highPassSection.resonance, rawValue (tree, "filter2_q"));

    for (size_t k = 0; k < 3; ++k)
    {
        const auto prefix = "osc" + juce::String ((int) k);
        const auto& s = voice.oscillatorBank.settings[k];
        EXPECT_EQ (s.waveform, (int) rawValue (tree, prefix + "_wave"));
        EXPECT_EQ (s.level, rawValue (tree, prefix + "_level"));
        EXPECT_EQ (s.transpose, (int) rawValue (tree, prefix + "_transpose"));
        EXPECT_EQ (s.detune, rawValue (tree, prefix + "_detune"));
        EXPECT_EQ (voice.oscillatorBank.oscillators[k].getWaveform(), s.waveform);
    }

    for (size_t k = 0; k < 2; ++k)
    {
        const auto prefix = "lfo" + juce::String ((int) k);
        EXPECT_EQ (voice.lfos[k].waveform, (int) rawValue (tree, prefix + "_wave"));
        EXPECT_EQ (voice.lfos[k].rate, rawValue (tree, prefix + "_rate"));
        EXPECT_EQ (voice.lfos[k].depth, rawValue (tree, prefix + "_depth"));
    }

    // The voice's matrix is flat with index s × 4 + t, the same layout readModulationMatrix fills.
    for (int s = 0; s < numModSources; ++s)
        for (int t = 0; t < numModTargets; ++t)
            EXPECT_EQ (voice.modMatrix[(size_t) (s * 4 + t)], rawValue (tree, getModRouteParameterId (s, t)));
}

// The delay holds smoothed values, so this checks their targets rather than their current values.
// The time parameter is in milliseconds and arrives in seconds, e.g. 750 ms becomes a 0.75 target.
void expectDelayTargets (const StereoDelay& delay, const juce::AudioProcessorValueTreeState& tree)
{
    using testing_helpers::rawValue;
    EXPECT_EQ (delay.delaySeconds.getTargetValue(), (double) (rawValue (tree, "delay_time") * 0.001f));
    EXPECT_EQ (delay.feedback.getTargetValue(), rawValue (tree, "delay_feedback"));
    EXPECT_EQ (delay.mix.getTargetValue(), rawValue (tree, "delay_mix"));
}
} // namespace

// Calls each section reader directly with a prefix; the reader appends suffixes such as _attack or
// _cutoff to find its parameters.
TEST (ParameterPush, SectionReadersFillTheirRecords)
{
    RadadUzadiAudioProcessor processor;
    auto& tree = processor.apvts;
    setDistinctValues (tree);

    // Each field is the raw value exactly, which is the set value up to normalisation.
    const auto expectRaw = [&tree] (float field, const juce::String& id, float set)
    {
        EXPECT_EQ (field, testing_helpers::rawValue (tree, id)) << id;
        // The tolerance scales with the set value: at 5000 Hz it allows ±0.5, at 0.4 about
        // ±0.00004.
        EXPECT_NEAR (field, set, set * 1.0e-4f) << id;
    };

    juce::ADSR::Parameters env;
    readAdsrSettings (tree, "adsr2", env);
    expectRaw (env.attack, "adsr2_attack", 1.2f);
    expectRaw (env.decay, "adsr2_decay", 1.3f);
    expectRaw (env.sustain, "adsr2_sustain", 0.6f);
    expectRaw (env.release, "adsr2_release", 1.5f);

    FilterSettings filter;
    readFilterSettings (tree, "filter1", filter);
    expectRaw (filter.cutoff, "filter1_cutoff", 5000.0f);
    expectRaw (filter.q, "filter1_q", 2.5f);

    // A choice gives its index, an integer its value; both arrive as whole numbers.
    setParameter (tree, "osc2_wave", 3.0f);
    setParameter (tree, "osc2_transpose", -12.0f);
    setParameter (tree, "osc2_detune", 7.0f);
    setParameter (tree, "osc2_level", 0.5f);
    OscSettings osc;
    readOscillatorSettings (tree, "osc2", osc);
    EXPECT_EQ (osc.waveform, 3);
    EXPECT_EQ (osc.transpose, -12);
    EXPECT_EQ (osc.detune, 7.0f);
    expectRaw (osc.level, "osc2_level", 0.5f);

    LfoSettings lfo;
    readLfoSettings (tree, "lfo1", lfo);
    EXPECT_EQ (lfo.waveform, 3);
    expectRaw (lfo.rate, "lfo1_rate", 7.0f);
    expectRaw (lfo.depth, "lfo1_depth", 0.75f);

    DelaySettings delay;
    readDelaySettings (tree, "delay", delay);
    expectRaw (delay.timeMs, "delay_time", 750.0f);
    expectRaw (delay.feedback, "delay_feedback", 0.6f);
    expectRaw (delay.mix, "delay_mix", 0.4f);
}

TEST (ParameterPush, ModulationMatrixEntryIsSourceTimesFourPlusTarget)
{
    RadadUzadiAudioProcessor processor;
    auto& tree = processor.apvts;

    ModulationAmounts amounts;
    // Every entry starts at −1, so any entry the reader did not write would fail the checks below.
    amounts.fill (-1.0f);
    readModulationMatrix (tree, amounts);

    for (size_t i = 0; i < amounts.size(); ++i)
        EXPECT_EQ (amounts[i], i == 0 ? 1.0f : 0.0f) << i; // only ADSR1 -> Amp by default

    // The flat index is source × 4 + target: LFO1 (2) → Osc Pitch (3) is 11, LFO2 (3) → Cutoff HPF
    // (2) is 14, and ADSR2 (1) → Amp (0) is 4.
    setParameter (tree, "mod__LFO1_Osc Pitch", 0.4f);
    setParameter (tree, "mod__LFO2_Cutoff HPF", 0.3f);
    setParameter (tree, "mod__ADSR2_Amp", 0.2f);
    readModulationMatrix (tree, amounts);
    EXPECT_EQ (amounts[11], testing_helpers::rawValue (tree, "mod__LFO1_Osc Pitch"));
    EXPECT_EQ (amounts[14], testing_helpers::rawValue (tree, "mod__LFO2_Cutoff HPF"));
    EXPECT_EQ (amounts[4], testing_helpers::rawValue (tree, "mod__ADSR2_Amp"));
    EXPECT_NEAR (amounts[11], 0.4f, 1.0e-6f);
    EXPECT_NEAR (amounts[14], 0.3f, 1.0e-6f);

    for (size_t i = 0; i < amounts.size(); ++i)
    {
        // Index 0 keeps its default of 1 and is skipped here along with the three routes just set.
        if (i != 0 && i != 4 && i != 11 && i != 14)
        {
            EXPECT_EQ (amounts[i], 0.0f) << i;
        }
    }
}

TEST (ParameterPush, ReachesEveryVoiceOfThisKindAndTheDelay)
{
    RadadUzadiAudioProcessor processor;
    auto& tree = processor.apvts;
    setDistinctValues (tree);

    // A foreign voice sits between two engine voices, so the push has to pass over index 1 and
    // still reach index 2.
    juce::Synthesiser synth;
    synth.addVoice (new RadadUzadiVoice());
    synth.addVoice (new ForeignVoice());
    synth.addVoice (new RadadUzadiVoice());
    StereoDelay delay;
    delay.prepare (44100.0, 512);

    pushParameters (ResolvedEngineParameters (tree), synth, delay);

    for (int i : { 0, 2 })
    {
        SCOPED_TRACE (i);
        expectVoiceHolds (*dynamic_cast<RadadUzadiVoice*> (synth.getVoice (i)), tree);
    }

    expectDelayTargets (delay, tree);
}

TEST (ParameterPush, WithoutVoicesOnlyTheDelayGetsValues)
{
    RadadUzadiAudioProcessor processor;
    // Only the delay parameters change. With no voices in the synthesiser, the push still has to
    // write the delay.
    setParameter (processor.apvts, "delay_time", 1200.0f);
    setParameter (processor.apvts, "delay_feedback", 0.9f);
    setParameter (processor.apvts, "delay_mix", 1.0f);

    juce::Synthesiser synth;
    StereoDelay delay;
    delay.prepare (44100.0, 512);

    pushParameters (ResolvedEngineParameters (processor.apvts), synth, delay);
    expectDelayTargets (delay, processor.apvts);
    // 1200 ms arrives as a 1.2 s target.
    EXPECT_NEAR (delay.delaySeconds.getTargetValue(), 1.2, 1.0e-4);
    EXPECT_NEAR (delay.mix.getTargetValue(), 1.0f, 1.0e-6f);
}

TEST (ParameterPush, AfterPrepareEveryVoiceAndTheDelayHoldTheCurrentValues)
{
    RadadUzadiAudioProcessor processor;
    setDistinctValues (processor.apvts);
    // No explicit push happens here; prepareToPlay itself has to write the tree's values into all
    // eight voices and masterDelay.
    processor.prepareToPlay (48000.0, 256);

    ASSERT_EQ (processor.synth.getNumVoices(), 8);

    for (int i = 0; i < processor.synth.getNumVoices(); ++i)
    {
        SCOPED_TRACE (i);
        expectVoiceHolds (*dynamic_cast<RadadUzadiVoice*> (processor.synth.getVoice (i)), processor.apvts);
    }

    expectDelayTargets (processor.masterDelay, processor.apvts);
}

TEST (ParameterPush, ChangesReachTheVoicesAtTheNextBlock)
{
    RadadUzadiAudioProcessor processor;
    processor.prepareToPlay (44100.0, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    // The first block pushes the defaults, so the three changes below are the only difference at
    // the next block.
    processor.processBlock (buffer, midi);

    setParameter (processor.apvts, "lfo0_rate", 4.0f);  // source "LFO1"
    setParameter (processor.apvts, "lfo1_depth", 0.9f); // source "LFO2"
    setParameter (processor.apvts, "osc1_transpose", 5.0f);

    // Setting a parameter alone writes nothing into a voice. Until the next block, the last voice
    // still holds LFO rate 1 and transpose 0.
    auto& last = *dynamic_cast<RadadUzadiVoice*> (processor.synth.getVoice (7));
    EXPECT_EQ (last.lfos[0].rate, 1.0f);
    EXPECT_EQ (last.oscillatorBank.settings[1].transpose, 0);

    processor.processBlock (buffer, midi);

    // After the block every voice holds the new values. The untouched LFO2 rate and LFO1 depth
    // keep their defaults of 1 and 0.5.
    for (int i = 0; i < 8; ++i)
    {
        auto& voice = *dynamic_cast<RadadUzadiVoice*> (processor.synth.getVoice (i));
        EXPECT_EQ (voice.lfos[0].rate, testing_helpers::rawValue (processor.apvts, "lfo0_rate"));
        EXPECT_NEAR (voice.lfos[0].rate, 4.0f, 1.0e-5f);
        EXPECT_EQ (voice.lfos[1].rate, 1.0f);
        EXPECT_NEAR (voice.lfos[1].depth, 0.9f, 1.0e-6f);
        EXPECT_EQ (voice.lfos[0].depth, 0.5f);
        EXPECT_EQ (voice.oscillatorBank.settings[1].transpose, 5);
    }
}
