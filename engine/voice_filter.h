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

    juce::dsp::StateVariableTPTFilter<float> filter;
    juce::dsp::ProcessSpec spec {};
    float baseCutoff = 2000.0f;
    float resonance = 0.1f;
    std::function<float (int)> cutoffMod;
    tamro::LinearSmoothedValue<float> cutoffSmoother;
};
