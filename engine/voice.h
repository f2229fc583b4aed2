#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/oscillator.h"
#include "engine/parameters.h"
#include "engine/voice_filter.h"
#include "engine/voice_lfo.h"

#include <array>
#include <functional>

// Route amounts, entry source * 4 + target.
using ModulationAmounts = std::array<float, numModRoutes>;

// Oscillators per voice.
constexpr int numOscillators = 3;

// One oscillator's settings as the parameter push delivers them.
struct OscSettings
{
    int waveform = 0;
    float level = 0.0f;
    int transpose = 0;
    float detune = 0.0f;
};

struct OscillatorBank
{
    std::array<OscSettings, numOscillators> settings {};
    std::array<PolyBLEPOsc, numOscillators> oscillators;
    std::function<float (int, int)> pitchMod;
    double noteFrequency = 440.0;
    std::array<double, numOscillators> oscFrequency {};
    double sampleRate = 44100.0;
};

struct AmpStage
{
    float velocityGain = 1.0f;
    std::function<float (int)> ampMod;
};

// One voice: three oscillators, two envelopes, a low-pass and a high-pass section in series,
// two LFOs and the modulation matrix that routes envelopes and LFOs to amplitude, the two
// cutoffs and pitch.
class RadadUzadiVoice final : public juce::SynthesiserVoice
{
public:
    RadadUzadiVoice() = default;
    ~RadadUzadiVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // Sizes the per-block buffers; a rendered block may not be longer than newBlockSize.
    void prepare (double sampleRate, int newBlockSize);

    // Setters of the parameter push; each applies from the next rendered sample.
    void setEnvelopeParameters (int index, const juce::ADSR::Parameters& parameters);
    void setFilterParameters (int index, float cutoff, float q);
    void setOscillatorSettings (int index, const OscSettings& newSettings);
    void applyOscillatorSettings (int index);
    void setLfoParameters (int index, int waveform, float rate, float depth);
    void setModulationMatrix (const ModulationAmounts& amounts);

    // The modulation callbacks, by sample index within the current block.
    float pitchModulation (int oscillatorIndex, int sampleIndex) const noexcept;
    float lpfCutoffModulation (int sampleIndex) const noexcept;
    float hpfCutoffModulation (int sampleIndex) const noexcept;
    float amplitudeModulation (int sampleIndex) const noexcept;

    OscillatorBank oscillatorBank;
    AmpStage ampStage;
    VoiceFilter lowPassSection;
    VoiceFilter highPassSection;
    std::array<VoiceLfo, 2> lfos;
    ModulationAmounts modMatrix {};
    juce::ADSR env1;
    juce::HeapBlock<float> env1Values;
    juce::ADSR env2;
    juce::HeapBlock<float> env2Values;
    juce::AudioBuffer<float> voiceBuffer;
    int blockSize = 512;

private:
    bool releasing = false; // both envelopes were released by stopNote

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadadUzadiVoice)
};

// The synthesiser's only sound: every note on every channel.
class RadadUzadiSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;
};
