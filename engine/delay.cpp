/*
 * Runs the stereo feedback delay: prepare sizes and clears a circular line and sets ramp lengths,
 * setParameters clamps new targets, and process reads each sample behind the write index through a
 * first-order allpass, adds that to the dry input and writes input plus feedback back into the
 * line. Until prepare runs, bufferLength is 0 and process returns at once.
 */
#include "engine/delay.h"

namespace
{
template <typename Type>
Type limit (Type x, Type lo, Type hi) noexcept
{
    return x < lo ? lo : juce::jmin (hi, x);
}
} // namespace

void StereoDelay::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    writeIndex = 0;

    // Five seconds, one block and one sample.
    bufferLength = juce::roundToInt (newSampleRate * 5.0) + 1 + blockSize;

    // At 48000 Hz with 512-sample blocks this gives 240000 + 1 + 512 = 240513 frames per channel.
    delayLine.setSize (numChannels, bufferLength);
    delayLine.clear();
    allpassState = {};

    // Time glides over 0.3 s, feedback and mix over 20 ms.
    delaySeconds.reset (newSampleRate, 0.3);
    feedback.reset (newSampleRate, 0.02);
    mix.reset (newSampleRate, 0.02);
}

void StereoDelay::setParameters (float timeMs, float feedbackAmount, float mixAmount) noexcept
{
    delaySeconds.setTargetValue ((double) limit (timeMs * 0.001f, 0.0f, 5.0f));
    feedback.setTargetValue (limit (feedbackAmount, 0.0f, 0.99f));
    mix.setTargetValue (limit (mixAmount, 0.0f, 1.0f));
}

void StereoDelay::process (juce::AudioBuffer<float>& buffer) noexcept
{
    jassert (buffer.getNumChannels() <= numChannels);

    if (bufferLength <= 0)
        return;

    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels);
    const auto numSamples = buffer.getNumSamples();
    const auto length = (float) bufferLength;
    const auto rate = (float) sampleRate;

    std::array<float*, numChannels> io {};
    std::array<float*, numChannels> line {};

    for (int c = 0; c < channels; ++c)
    {
        io[(size_t) c] = buffer.getWritePointer (c);
        line[(size_t) c] = delayLine.getWritePointer (c);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto d = limit ((float) delaySeconds.getNextValue(), 0.0f, 5.0f);
        const auto fb = limit (feedback.getNextValue(), 0.0f, 0.99f);
        const auto mx = limit (mix.getNextValue(), 0.0f, 1.0f);

        // Read position in frames behind the write index: with writeIndex 100, 0.5 s and 48000 Hz,
        // r = 100 - 24000 = -23900, and one wrap by 240513 gives 216613.
        auto r = (float) writeIndex - rate * d;

        while (r < 0.0f)
            r += length;

        auto k = (int) r;
        const auto frac = r - (float) k;

        // A position just below 0 plus the length can round to the length itself: that is
        // slot 0 of the line.
        if (k >= bufferLength)
            k = 0;

        const auto k2 = k + 1 < bufferLength ? k + 1 : 0;
        // The coefficient is 0 when the read lands exactly on a frame, leaving y = line[k], and
        // 1/3 at frac 0.5.
        const auto a = frac / (2.0f - frac);

        for (size_t c = 0; c < (size_t) channels; ++c)
        {
            const auto x = io[c][i];
            const auto y = (line[c][k2] - allpassState[c]) * a + line[c][k];
            allpassState[c] = y;
            // The dry input always passes at full level with the wet signal added on top; the line
            // stores the input plus fb times the wet signal.
            io[c][i] = y * mx + x;
            line[c][writeIndex] = y * fb + x;
        }

        if (++writeIndex >= bufferLength)
            writeIndex = 0;
    }
}
