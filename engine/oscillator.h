#pragma once

// One band-limited oscillator, advanced one sample at a time.
class IOscillator
{
public:
    virtual ~IOscillator() = default;
    virtual void setSampleRate (double newSampleRate) = 0;
    virtual void setFrequency (double newFrequency) = 0;
    virtual void setWaveform (int newWaveform) = 0;
    virtual float getNextSample() = 0;
};

// Sine, triangle, square and saw; the jumps of the square and saw are smoothed with the
// polynomial band-limited step (PolyBLEP). Waveform numbers: 0 sine, 1 triangle, 2 square,
// 3 saw; any other number is silent.
class PolyBLEPOsc final : public IOscillator
{
public:
    void setSampleRate (double newSampleRate) override;
    void setFrequency (double newFrequency) override;
    void setWaveform (int newWaveform) override;
    float getNextSample() override;

    int getWaveform() const noexcept           { return waveform; }
    double getSampleRate() const noexcept      { return sampleRate; }
    double getFrequency() const noexcept       { return frequency; }
    double getPhase() const noexcept           { return phase; }
    double getPhaseIncrement() const noexcept  { return phaseIncrement; }
    float getIntegrator() const noexcept       { return integrator; }

    static float polyBlep (double t, double dt) noexcept;

private:
    int waveform = 0;
    double sampleRate = 44100.0;
    double frequency = 440.0;
    double phase = 0.0;
    double phaseIncrement = 440.0 / 44100.0;
    float integrator = 0.0f;
};
