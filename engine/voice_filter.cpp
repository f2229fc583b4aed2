#include "engine/voice_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float minCutoff = 20.0f;
constexpr float maxCutoffFraction = 0.45f;
constexpr double cutoffRampSeconds = 0.005;

bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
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

    lastModulation = 0.0f;
    lastRatio = 1.0f;
    lastPower = 1.0f;
}

void VoiceFilter::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (numSamples < 1)
        return;

    const auto fmax = maxCutoff();
    const auto ratio = fmax / minCutoff;
    auto* samples = buffer.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto m = cutoffMod ? cutoffMod (i) : 0.0f;

        // Under steady modulation the power is the one of the sample before.
        if (! (m == lastModulation && ratio == lastRatio))
        {
            lastPower = std::pow (ratio, m);
            lastModulation = m;
            lastRatio = ratio;
        }

        cutoffSmoother.setTargetValue (limitCutoff (lastPower * baseCutoff, fmax));
        applyToFilter (cutoffSmoother.getNextValue());
        samples[i] = filter.processSample (0, samples[i]);
    }
}

void VoiceFilter::processUnmodulated (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (numSamples < 1)
        return;

    // ratio^0 is exactly 1, and once the target is set, setting it again to the same value
    // changes nothing.
    cutoffSmoother.setTargetValue (limitCutoff (baseCutoff, maxCutoff()));
    auto* samples = buffer.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        applyToFilter (cutoffSmoother.getNextValue());
        samples[i] = filter.processSample (0, samples[i]);
    }
}

float VoiceFilter::maxCutoff() const noexcept
{
    return (float) (spec.sampleRate * (double) maxCutoffFraction);
}

float VoiceFilter::limitCutoff (float c, float fmax) noexcept
{
    // A NaN lands on fmax rather than reaching the filter.
    if (c < minCutoff)
        return minCutoff;

    return std::min (fmax, c);
}

// Both setters recompute the coefficients from cutoff, resonance and rate alone, so a value
// the filter already holds needs no call.
void VoiceFilter::applyToFilter (float cutoff) noexcept
{
    if (! sameBits (cutoff, filter.getCutoffFrequency()))
        filter.setCutoffFrequency (cutoff);

    if (! sameBits (resonance, filter.getResonance()))
        filter.setResonance (resonance);
}
