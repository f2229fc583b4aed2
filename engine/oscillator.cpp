#include "engine/oscillator.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Fractional part of a phase that one subtraction could not bring into [0, 1): increments of a
// cycle or more, negative increments, or a phase that is no longer finite. For a tiny negative
// phase x - floor (x) rounds up to exactly 1, which belongs to 0.
double reducedPhase (double p) noexcept
{
    const auto r = p - std::floor (p);
    return (r >= 0.0 && r < 1.0) ? r : 0.0;
}
} // namespace

void PolyBLEPOsc::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    phaseIncrement = frequency / newSampleRate;
    phase = 0.0;
    integrator = 0.0f;
}

void PolyBLEPOsc::setFrequency (double newFrequency)
{
    frequency = newFrequency;
    phaseIncrement = newFrequency / sampleRate;
}

void PolyBLEPOsc::setWaveform (int newWaveform)
{
    waveform = newWaveform;
}

float PolyBLEPOsc::polyBlep (double t, double dt) noexcept
{
    if (t < dt)
    {
        const auto u = t / dt;
        return (float) (((u + u) - u * u) - 1.0);
    }

    if (t > 1.0 - dt)
    {
        const auto u = (t - 1.0) / dt;
        return (float) (((u * u + u) + u) + 1.0);
    }

    return 0.0f;
}

float PolyBLEPOsc::getNextSample()
{
    const auto p = phase;
    const auto dt = phaseIncrement;
    auto value = 0.0f;

    const auto bandLimitedSquare = [p, dt]
    {
        const auto b = p < 0.5 ? 1.0f : -1.0f;
        const auto q = std::fmod (p + 0.5, 1.0);
        return (polyBlep (p, dt) + b) - polyBlep (q, dt);
    };

    switch (waveform)
    {
        case 0:
            value = (float) std::sin (p * twoPi);
            break;

        case 1:
        {
            const auto s = bandLimitedSquare();
            integrator = (float) ((double) s * (dt + dt) + (double) integrator);
            value = std::clamp (integrator, -1.0f, 1.0f);
            break;
        }

        case 2:
            value = bandLimitedSquare();
            break;

        case 3:
        {
            const auto t = (float) p;
            value = (2.0f * t - 1.0f) - polyBlep ((double) t, dt);
            break;
        }

        default:
            break;
    }

    auto next = dt + p;

    if (next >= 1.0)
        next -= 1.0;

    // Below one cycle per sample the single subtraction always lands in [0, 1).
    if (! (next >= 0.0 && next < 1.0))
        next = reducedPhase (next);

    phase = next;
    return value;
}
