#pragma once

#include <juce_dsp/juce_dsp.h>

#include "engine/juce_compat.h"

#include <functional>

// One filter stage of a voice: a state-variable filter whose cutoff is the base cutoff moved
// exponentially by a per-sample modulation, limited to 20 Hz .. 0.45 x sample rate and
// smoothed by a 5 ms ramp.
class VoiceFilter
{
public:
    // Called at every note start; zeroes the filter and puts the cutoff on the base cutoff.
    void prepare (const juce::dsp::ProcessSpec& newSpec, juce::dsp::StateVariableTPTFilterType type);

    // Filters channel 0 of the buffer in place, samples 0 .. numSamples - 1.
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    // The same as process with a modulation of exactly 0 on every sample, without asking the
    // callback; for a voice that routes nothing to this cutoff.
    void processUnmodulated (juce::AudioBuffer<float>& buffer, int numSamples);

    juce::dsp::StateVariableTPTFilter<float> filter;
    juce::dsp::ProcessSpec spec {};
    float baseCutoff = 2000.0f;
    float resonance = 0.1f;
    std::function<float (int)> cutoffMod;
    tamro::LinearSmoothedValue<float> cutoffSmoother;

private:
    static float limitCutoff (float cutoff, float fmax) noexcept;
    float maxCutoff() const noexcept;
    void applyToFilter (float cutoff) noexcept;

    // The last power computed in process and its inputs (x^0 is 1 for any x).
    float lastModulation = 0.0f;
    float lastRatio = 1.0f;
    float lastPower = 1.0f;
};
