#pragma once

#include <juce_core/juce_core.h>

// One free-running low-frequency oscillator of a voice. The voice asks it for one value per
// sample at the start of every block and reads the values back by sample index.
class VoiceLfo
{
public:
    static constexpr float twoPi = 6.2831855f;

    // Called from prepareToPlay; grows the value buffer if needed and resets the phase.
    void prepare (double newSampleRate, int newBlockSize);

    // Stores the sample rate if it differs and then, when it is above 0, recomputes the
    // increment from the stored rate. The phase is left alone.
    void setSampleRate (double newSampleRate) noexcept;

    // Stores the rate; the increment follows only while the sample rate is above 0. The phase
    // is left alone, so the change takes effect on the next sample.
    void setRate (float newRate) noexcept;

    // Computes values[0 .. n - 1], advancing the phase once per value.
    void fillBlock (int n) noexcept;

    // Advances the phase exactly as fillBlock (n) does, leaving the values as they were; for a
    // voice that routes this LFO nowhere.
    void advance (int n) noexcept;

    float getValue (int index) const noexcept { return values[index]; }

    double sampleRate = 44100.0;
    float rate = 5.0f;
    float depth = 0.5f;
    int waveform = 0;
    float phase = 0.0f;
    float increment = 0.0f;
    int capacity = 0;
    int blockSize = 0;
    juce::HeapBlock<float> values;

private:
    // One sample's step, wrapped once.
    void advancePhase() noexcept;
};
