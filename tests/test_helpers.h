#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace testing_helpers
{
// Root mean square of one channel over [start, start + num).
inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int num)
{
    double sum = 0.0;
    const auto* data = buffer.getReadPointer (channel);

    for (int i = start; i < start + num; ++i)
        sum += (double) data[i] * (double) data[i];

    return num > 0 ? std::sqrt (sum / num) : 0.0;
}

inline double rms (const juce::AudioBuffer<float>& buffer, int channel = 0)
{
    return rms (buffer, channel, 0, buffer.getNumSamples());
}

inline float peak (const juce::AudioBuffer<float>& buffer, int channel = 0)
{
    return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
}

inline bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (c, i) != 0.0f)
                return false;

    return true;
}

// True when both buffers hold exactly the same samples.
inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// Sets a parameter to a value in its own units, as a host or an editor would.
inline void setParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float rawValue (const juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return tree.getRawParameterValue (id)->load();
}

// Renders numBlocks blocks of blockSize samples through the processor, appending them into
// one buffer; events holds (block index, message) pairs placed at the given sample position.
struct TimedMessage
{
    int samplePosition;
    juce::MidiMessage message;
};

inline juce::AudioBuffer<float> renderProcessor (juce::AudioProcessor& processor, int totalSamples, int blockSize,
                                                 const std::vector<TimedMessage>& events = {}, int numChannels = 2)
{
    juce::AudioBuffer<float> out (numChannels, totalSamples);
    out.clear();
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, totalSamples - start);
        block.setSize (numChannels, length, false, false, true);
        midi.clear();

        for (const auto& e : events)
            if (e.samplePosition >= start && e.samplePosition < start + length)
                midi.addEvent (e.message, e.samplePosition - start);

        processor.processBlock (block, midi);

        for (int c = 0; c < numChannels; ++c)
            out.copyFrom (c, start, block, c, 0, length);
    }

    return out;
}
} // namespace testing_helpers
