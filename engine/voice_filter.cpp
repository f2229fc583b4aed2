#include "engine/voice_filter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float minCutoff = 20.0f;
constexpr float maxCutoffFraction = 0.45f;
constexpr double cutoffRampSeconds = 0.005;
} // namespace

void VoiceFilter::prepare (const juce::dsp::ProcessSpec& newSpec, juce::dsp::StateVariableTPTFilterType type)
{
    spec = newSpec;

    filter.prepare (spec);
    filter.reset();
    filter.setType (type);
    filter.setCutoffFrequency (baseCutoff);
    filter.setResonance (resonance);

    cutoffSmoother.reset (spec.sampleRate, cutoffRampSeconds);
    cutoffSmoother.setCurrentAndTargetValue (baseCutoff);
}

void VoiceFilter::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (numSamples < 1)
        return;

    const auto fmax = (float) (spec.sampleRate * (double) maxCutoffFraction);
    const auto ratio = fmax / minCutoff;
    auto* samples = buffer.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto m = cutoffMod ? cutoffMod (i) : 0.0f;
        auto c = std::pow (ratio, m) * baseCutoff;

        // A NaN lands on fmax rather than reaching the filter.
        if (c < minCutoff)
            c = minCutoff;
        else
            c = std::min (fmax, c);

        cutoffSmoother.setTargetValue (c);

        filter.setCutoffFrequency (cutoffSmoother.getNextValue());
        filter.setResonance (resonance);
        samples[i] = filter.processSample (0, samples[i]);
    }
}
