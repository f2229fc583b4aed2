#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/juce_compat.h"

#include <array>

// The master feedback delay: a two-channel line of five seconds plus one block, read between
// samples through a first-order allpass. Time, feedback and mix glide through linear ramps.
class StereoDelay
{
public:
    static constexpr int numChannels = 2;

    // Empties the line, restarts writing at 0 and ends every ramp.
    void prepare (double newSampleRate, int blockSize);

    // Time in milliseconds; each value is limited and becomes the target of its ramp.
    void setParameters (float timeMs, float feedbackAmount, float mixAmount) noexcept;

    // Processes every channel of the buffer in place; the buffer holds one or two channels.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    double sampleRate = 0.0;
    int bufferLength = 0;
    int writeIndex = 0;
    juce::AudioBuffer<float> delayLine;
    std::array<float, numChannels> allpassState {};
    tamro::LinearSmoothedValue<double> delaySeconds { 0.5 };
    tamro::LinearSmoothedValue<float> feedback { 0.5f };
    tamro::LinearSmoothedValue<float> mix { 0.0f };
};
