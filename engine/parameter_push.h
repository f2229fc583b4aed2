#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/delay.h"
#include "engine/voice.h"

#include <array>
#include <atomic>

struct FilterSettings
{
    float cutoff = 0.0f;
    float q = 0.0f;
};

struct LfoSettings
{
    int waveform = 0;
    float rate = 0.0f;
    float depth = 0.0f;
};

struct DelaySettings
{
    float timeMs = 0.0f;
    float feedback = 0.0f;
    float mix = 0.0f;
};

// The raw values of one section's parameters, looked up once, in the order they are read.
// Reading through these needs no identifier strings, so it is safe on the audio thread.
template <size_t numParameters>
struct ResolvedSection
{
    std::array<const std::atomic<float>*, numParameters> values {};

    float read (size_t index) const noexcept { return values[index]->load(); }
};

using ResolvedAdsrSection       = ResolvedSection<4>;
using ResolvedFilterSection     = ResolvedSection<2>;
using ResolvedOscillatorSection = ResolvedSection<4>;
using ResolvedLfoSection        = ResolvedSection<3>;
using ResolvedDelaySection      = ResolvedSection<3>;
using ResolvedModulationMatrix  = ResolvedSection<numModRoutes>;

ResolvedAdsrSection resolveAdsrSection (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
ResolvedFilterSection resolveFilterSection (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
ResolvedOscillatorSection resolveOscillatorSection (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
ResolvedLfoSection resolveLfoSection (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
ResolvedDelaySection resolveDelaySection (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
ResolvedModulationMatrix resolveModulationMatrix (const juce::AudioProcessorValueTreeState& tree);

void readAdsrSettings (const ResolvedAdsrSection& section, juce::ADSR::Parameters& settings) noexcept;
void readFilterSettings (const ResolvedFilterSection& section, FilterSettings& settings) noexcept;
void readOscillatorSettings (const ResolvedOscillatorSection& section, OscSettings& settings) noexcept;
void readLfoSettings (const ResolvedLfoSection& section, LfoSettings& settings) noexcept;
void readDelaySettings (const ResolvedDelaySection& section, DelaySettings& settings) noexcept;
void readModulationMatrix (const ResolvedModulationMatrix& matrix, ModulationAmounts& amounts) noexcept;

// The section readers by tree and prefix; they compose identifiers, so they are not for the
// audio thread.
void readAdsrSettings (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix, juce::ADSR::Parameters& settings);
void readFilterSettings (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix, FilterSettings& settings);
void readOscillatorSettings (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix, OscSettings& settings);
void readLfoSettings (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix, LfoSettings& settings);
void readDelaySettings (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix, DelaySettings& settings);
void readModulationMatrix (const juce::AudioProcessorValueTreeState& tree, ModulationAmounts& amounts);

// Every parameter that the voices and the master delay use: 49 of the 50.
struct ResolvedEngineParameters
{
    explicit ResolvedEngineParameters (const juce::AudioProcessorValueTreeState& tree);

    std::array<ResolvedAdsrSection, 2> envelopes;
    std::array<ResolvedFilterSection, 2> filters;
    ResolvedModulationMatrix modulation;
    std::array<ResolvedOscillatorSection, numOscillators> oscillators;
    std::array<ResolvedLfoSection, 2> lfos;
    ResolvedDelaySection delay;
};

// Reads every engine parameter once and hands the same values to every voice of the
// synthesiser, then to the delay. Allocates nothing and composes no identifier.
void pushParameters (const ResolvedEngineParameters& parameters, juce::Synthesiser& synth, StereoDelay& delay);
