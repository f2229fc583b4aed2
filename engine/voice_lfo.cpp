/*
 * Computes the per-sample values of a voice LFO. prepare sizes the value buffer and restarts the
 * phase. setSampleRate and setRate keep the increment at rate × 2π / sampleRate. fillBlock and
 * advance then step the phase once per sample and wrap it into 0 .. 2π.
 */
#include "engine/voice_lfo.h"

#include <cmath>

namespace
{
constexpr float twoOverPi = 0.63661975f;
constexpr float pi = 3.1415927f;
} // namespace

void VoiceLfo::prepare (double newSampleRate, int newBlockSize)
{
    blockSize = newBlockSize;

    // Grown only, so a smaller block size after a larger one keeps the larger buffer.
    if (values == nullptr || capacity < newBlockSize)
    {
        const auto newCapacity = juce::jmax (0, newBlockSize);
        // At least one element is always allocated, so values is never null even for a block size
        // of 0, and the new memory starts zeroed.
        values.allocate ((size_t) juce::jmax (1, newCapacity), true);
        capacity = newCapacity;
    }

    phase = 0.0f;
    setSampleRate (newSampleRate);
}

void VoiceLfo::setSampleRate (double newSampleRate) noexcept
{
    if (newSampleRate != sampleRate)
    {
        sampleRate = newSampleRate;

        if (sampleRate > 0.0)
            increment = (rate * twoPi) / (float) sampleRate;
    }
}

void VoiceLfo::setRate (float newRate) noexcept
{
    rate = newRate;

    if (sampleRate > 0.0)
        increment = (rate * twoPi) / (float) sampleRate;
}

void VoiceLfo::fillBlock (int n) noexcept
{
    // The buffer was sized by prepare; a longer block would write past it.
    jassert (n <= capacity);
    n = juce::jmin (n, capacity);

    for (int i = 0; i < n; ++i)
    {
        const auto phi = phase;
        auto value = 0.0f;

        switch (waveform)
        {
            case 0:  value = std::sin (phi); break;
            // Folding the sine through asin gives a straight-sided triangle, and 2/π scales it to
            // -1 .. 1.
            case 1:  value = std::asin (std::sin (phi)) * twoOverPi; break;
            case 2:  value = std::sin (phi) >= 0.0f ? 1.0f : -1.0f; break;
            // Rising saw: phase 0 gives -1, phase π gives 0, and just under 2π gives just under 1.
            case 3:  value = phi / pi - 1.0f; break;
            default: break;
        }

        advancePhase();
        values[i] = value * depth;
    }
}

void VoiceLfo::advance (int n) noexcept
{
    n = juce::jmin (n, capacity);

    for (int i = 0; i < n; ++i)
        advancePhase();
}

void VoiceLfo::advancePhase() noexcept
{
    phase = increment + phase;

    if (phase >= twoPi)
        phase -= twoPi;
}
