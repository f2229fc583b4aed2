/*
 * Turns parameter identifiers into pointers to the tree's raw atomic values once, then reads those
 * pointers into plain settings structs that pushParameters hands to each voice and to the delay.
 * The resolve functions build identifiers from a prefix and a suffix table, so they allocate
 * strings; the readers that take a resolved section only load atomics. Each suffix table's order
 * is the index order its reader uses, so a table entry and its read index have to change together.
 */
#include "engine/parameter_push.h"

namespace
{
using Tree = juce::AudioProcessorValueTreeState;

// Returns the tree's raw value for id; for an identifier the tree lacks it asserts in debug builds
// and then returns one shared static atomic holding 0, so readers never dereference null.
const std::atomic<float>* resolveParameter (const Tree& tree, const juce::String& id)
{
    auto* value = tree.getRawParameterValue (id);

    // Every identifier read here is one that the layout creates.
    jassert (value != nullptr);

    if (value == nullptr)
    {
        static const std::atomic<float> missing { 0.0f };
        return &missing;
    }

    return value;
}

// Resolves prefix + suffixes[i] into values[i] for each i; the prefix gets no separator of its
// own, so "osc0" and "_level" give "osc0_level".
template <size_t numParameters>
ResolvedSection<numParameters> resolveSection (const Tree& tree, const juce::String& prefix,
                                               const std::array<const char*, numParameters>& suffixes)
{
    ResolvedSection<numParameters> section;

    for (size_t i = 0; i < numParameters; ++i)
        section.values[i] = resolveParameter (tree, prefix + suffixes[i]);

    return section;
}

// These suffixes must equal the ones the layout adds; a mismatch resolves to the zero fallback
// instead of failing.
constexpr std::array<const char*, 4> adsrSuffixes       { "_attack", "_decay", "_sustain", "_release" };
constexpr std::array<const char*, 2> filterSuffixes     { "_cutoff", "_q" };
constexpr std::array<const char*, 4> oscillatorSuffixes { "_wave", "_level", "_transpose", "_detune" };
constexpr std::array<const char*, 3> lfoSuffixes        { "_wave", "_rate", "_depth" };
constexpr std::array<const char*, 3> delaySuffixes      { "_time", "_feedback", "_mix" };
} // namespace

ResolvedAdsrSection resolveAdsrSection (const Tree& tree, const juce::String& prefix)
{
    return resolveSection (tree, prefix, adsrSuffixes);
}

ResolvedFilterSection resolveFilterSection (const Tree& tree, const juce::String& prefix)
{
    return resolveSection (tree, prefix, filterSuffixes);
}

ResolvedOscillatorSection resolveOscillatorSection (const Tree& tree, const juce::String& prefix)
{
    return resolveSection (tree, prefix, oscillatorSuffixes);
}

ResolvedLfoSection resolveLfoSection (const Tree& tree, const juce::String& prefix)
{
    return resolveSection (tree, prefix, lfoSuffixes);
}

ResolvedDelaySection resolveDelaySection (const Tree& tree, const juce::String& prefix)
{
    return resolveSection (tree, prefix, delaySuffixes);
}

ResolvedModulationMatrix resolveModulationMatrix (const Tree& tree)
{
    ResolvedModulationMatrix matrix;

    // Row-major by source then target, the same order as routeKnobs in the matrix editor, so entry
    // s * numModTargets + t is route (s, t).
    for (int s = 0; s < numModSources; ++s)
        for (int t = 0; t < numModTargets; ++t)
            matrix.values[(size_t) (s * numModTargets + t)] = resolveParameter (tree, getModRouteParameterId (s, t));

    return matrix;
}

void readAdsrSettings (const ResolvedAdsrSection& section, juce::ADSR::Parameters& settings) noexcept
{
    settings.attack = section.read (0);
    settings.decay = section.read (1);
    settings.sustain = section.read (2);
    settings.release = section.read (3);
}

void readFilterSettings (const ResolvedFilterSection& section, FilterSettings& settings) noexcept
{
    settings.cutoff = section.read (0);
    settings.q = section.read (1);
}

void readOscillatorSettings (const ResolvedOscillatorSection& section, OscSettings& settings) noexcept
{
    // Choice and integer parameters also hold their values as floats; these casts truncate toward
    // zero.
    settings.waveform = (int) section.read (0);
    settings.level = section.read (1);
    settings.transpose = (int) section.read (2);
    settings.detune = section.read (3);
}

void readLfoSettings (const ResolvedLfoSection& section, LfoSettings& settings) noexcept
{
    settings.waveform = (int) section.read (0);
    settings.rate = section.read (1);
    settings.depth = section.read (2);
}

void readDelaySettings (const ResolvedDelaySection& section, DelaySettings& settings) noexcept
{
    settings.timeMs = section.read (0);
    settings.feedback = section.read (1);
    settings.mix = section.read (2);
}

void readModulationMatrix (const ResolvedModulationMatrix& matrix, ModulationAmounts& amounts) noexcept
{
    for (size_t i = 0; i < amounts.size(); ++i)
        amounts[i] = matrix.read (i);
}

void readAdsrSettings (const Tree& tree, const juce::String& prefix, juce::ADSR::Parameters& settings)
{
    readAdsrSettings (resolveAdsrSection (tree, prefix), settings);
}

void readFilterSettings (const Tree& tree, const juce::String& prefix, FilterSettings& settings)
{
    readFilterSettings (resolveFilterSection (tree, prefix), settings);
}

void readOscillatorSettings (const Tree& tree, const juce::String& prefix, OscSettings& settings)
{
    readOscillatorSettings (resolveOscillatorSection (tree, prefix), settings);
}

void readLfoSettings (const Tree& tree, const juce::String& prefix, LfoSettings& settings)
{
    readLfoSettings (resolveLfoSection (tree, prefix), settings);
}

void readDelaySettings (const Tree& tree, const juce::String& prefix, DelaySettings& settings)
{
    readDelaySettings (resolveDelaySection (tree, prefix), settings);
}

void readModulationMatrix (const Tree& tree, ModulationAmounts& amounts)
{
    readModulationMatrix (resolveModulationMatrix (tree), amounts);
}

// These prefixes must match createParameterLayout: envelope and filter sections are numbered from
// 1, oscillators and LFOs from 0. The master gain is not resolved here.
ResolvedEngineParameters::ResolvedEngineParameters (const Tree& tree)
    : envelopes { resolveAdsrSection (tree, "adsr1"), resolveAdsrSection (tree, "adsr2") },
      filters { resolveFilterSection (tree, "filter1"), resolveFilterSection (tree, "filter2") },
      modulation (resolveModulationMatrix (tree)),
      oscillators { resolveOscillatorSection (tree, "osc" + juce::String (0)),
                    resolveOscillatorSection (tree, "osc" + juce::String (1)),
                    resolveOscillatorSection (tree, "osc" + juce::String (2)) },
      lfos { resolveLfoSection (tree, "lfo" + juce::String (0)), resolveLfoSection (tree, "lfo" + juce::String (1)) },
      delay (resolveDelaySection (tree, "delay"))
{
}

void pushParameters (const ResolvedEngineParameters& parameters, juce::Synthesiser& synth, StereoDelay& delay)
{
    // Every value is read into locals before the voice loop, so all voices receive one snapshot
    // even if a parameter changes while the loop runs.
    juce::ADSR::Parameters env1, env2;
    readAdsrSettings (parameters.envelopes[0], env1);
    readAdsrSettings (parameters.envelopes[1], env2);

    FilterSettings lowPass, highPass;
    readFilterSettings (parameters.filters[0], lowPass);
    readFilterSettings (parameters.filters[1], highPass);

    ModulationAmounts amounts {};
    readModulationMatrix (parameters.modulation, amounts);

    std::array<OscSettings, numOscillators> osc;

    for (size_t k = 0; k < osc.size(); ++k)
        readOscillatorSettings (parameters.oscillators[k], osc[k]);

    std::array<LfoSettings, 2> lfo;

    for (size_t k = 0; k < lfo.size(); ++k)
        readLfoSettings (parameters.lfos[k], lfo[k]);

    // The count is read again on every step; getVoice gives nullptr out of range.
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        // Voices of any other type are skipped.
        auto* voice = dynamic_cast<RadadUzadiVoice*> (synth.getVoice (i));

        if (voice == nullptr)
            continue;

        voice->setEnvelopeParameters (0, env1);
        voice->setEnvelopeParameters (1, env2);
        // Filter index 0 takes filter1's values and index 1 takes filter2's.
        voice->setFilterParameters (0, lowPass.cutoff, lowPass.q);
        voice->setFilterParameters (1, highPass.cutoff, highPass.q);

        for (size_t k = 0; k < osc.size(); ++k)
            voice->setOscillatorSettings ((int) k, osc[k]);

        for (size_t k = 0; k < lfo.size(); ++k)
            voice->setLfoParameters ((int) k, lfo[k].waveform, lfo[k].rate, lfo[k].depth);

        voice->setModulationMatrix (amounts);
    }

    DelaySettings delaySettings;
    readDelaySettings (parameters.delay, delaySettings);
    // The delay receives its targets after every voice and clamps them itself.
    delay.setParameters (delaySettings.timeMs, delaySettings.feedback, delaySettings.mix);
}
