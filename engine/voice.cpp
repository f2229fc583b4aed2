#include "engine/voice.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
float clampUnit (float x) noexcept
{
    return x < 0.0f ? 0.0f : juce::jmin (1.0f, x);
}

// The callbacks the voice installs, as named types so that rendering can tell its own
// callbacks from any other and take shortcuts that give the same numbers.
struct PitchCallback
{
    const RadadUzadiVoice* voice;
    float operator() (int oscillatorIndex, int i) const noexcept { return voice->pitchModulation (oscillatorIndex, i); }
};

struct LowPassCutoffCallback
{
    const RadadUzadiVoice* voice;
    float operator() (int i) const noexcept { return voice->lpfCutoffModulation (i); }
};

struct HighPassCutoffCallback
{
    const RadadUzadiVoice* voice;
    float operator() (int i) const noexcept { return voice->hpfCutoffModulation (i); }
};

struct AmplitudeCallback
{
    const RadadUzadiVoice* voice;
    float operator() (int i) const noexcept { return voice->amplitudeModulation (i); }
};

template <typename Callback, typename Function>
bool isOwnCallback (const Function& function, const RadadUzadiVoice* voice) noexcept
{
    const auto* callback = function.template target<Callback>();
    return callback != nullptr && callback->voice == voice;
}

// Every route of a modulation source, or to a modulation target, is exactly 0.
bool sourceIsRoutedNowhere (const ModulationAmounts& m, int source) noexcept
{
    const auto first = (size_t) (source * numModTargets);
    return m[first] == 0.0f && m[first + 1] == 0.0f && m[first + 2] == 0.0f && m[first + 3] == 0.0f;
}

bool targetIsModulatedByNothing (const ModulationAmounts& m, int target) noexcept
{
    for (int source = 0; source < numModSources; ++source)
        if (m[(size_t) (source * numModTargets + target)] != 0.0f)
            return false;

    return true;
}

bool sameBits (double a, double b) noexcept
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}
} // namespace

bool RadadUzadiVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return sound != nullptr;
}

void RadadUzadiVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    const auto noteFrequency = (float) (440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0));

    // The synthesiser hands its voices a rate of 0 until the first prepareToPlay.
    auto sr = getSampleRate();

    if (! (sr > 0.0))
        sr = 44100.0;

    oscillatorBank.sampleRate = sr;

    for (auto& oscillator : oscillatorBank.oscillators)
        static_cast<IOscillator&> (oscillator).setSampleRate (sr);

    oscillatorBank.noteFrequency = (double) noteFrequency;

    for (int k = 0; k < numOscillators; ++k)
        applyOscillatorSettings (k);

    // Callbacks holding only this fit std::function's small buffer, so none allocates.
    oscillatorBank.pitchMod = PitchCallback { this };

    ampStage.velocityGain = velocity;
    ampStage.ampMod = AmplitudeCallback { this };

    const juce::dsp::ProcessSpec spec { sr, (juce::uint32) juce::jmax (1, blockSize), 1 };

    lowPassSection.prepare (spec, juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPassSection.cutoffMod = LowPassCutoffCallback { this };
    highPassSection.prepare (spec, juce::dsp::StateVariableTPTFilterType::highpass);
    highPassSection.cutoffMod = HighPassCutoffCallback { this };

    // Only a changed rate touches the increment; the phases run on from the last note.
    for (auto& lfo : lfos)
        lfo.setSampleRate (sr);

    releasing = false;

    // Only stores the rate: the envelopes' rates follow at the next parameter push.
    env1.setSampleRate (sr);
    env2.setSampleRate (sr);
    env1.noteOn();
    env2.noteOn();
}

void RadadUzadiVoice::stopNote (float, bool allowTailOff)
{
    releasing = true;
    env1.noteOff();
    env2.noteOff();

    if (! allowTailOff)
        clearCurrentNote();
}

void RadadUzadiVoice::pitchWheelMoved (int) {}
void RadadUzadiVoice::controllerMoved (int, int) {}

void RadadUzadiVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;

    // The per-block buffers hold the prepared block size; a longer block would write past them.
    jassert (numSamples <= blockSize);
    numSamples = juce::jmin (numSamples, voiceBuffer.getNumSamples());

    // The shortcuts below give exactly the numbers of the plain arithmetic. Their one premise:
    // envelope and LFO values are finite, so a route amount of 0 makes its term a zero, which
    // can change no more than the sign of a zero sum; and 2^(+-0), ratio^(+-0) and +-0 + 1 do
    // not depend on that sign. They apply only while the voice's own callbacks are installed.
    const auto ownPitch = isOwnCallback<PitchCallback> (oscillatorBank.pitchMod, this);
    const auto ownLowPass = isOwnCallback<LowPassCutoffCallback> (lowPassSection.cutoffMod, this);
    const auto ownHighPass = isOwnCallback<HighPassCutoffCallback> (highPassSection.cutoffMod, this);
    const auto ownAmplitude = isOwnCallback<AmplitudeCallback> (ampStage.ampMod, this);
    const auto allOwn = ownPitch && ownLowPass && ownHighPass && ownAmplitude;

    // An LFO that no route uses only advances its phase (unless some other callback might
    // read its values).
    for (size_t k = 0; k < lfos.size(); ++k)
    {
        if (allOwn && sourceIsRoutedNowhere (modMatrix, modSourceLfo1 + (int) k))
            lfos[k].advance (numSamples);
        else
            lfos[k].fillBlock (numSamples);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        env1Values[i] = env1.getNextSample();
        env2Values[i] = env2.getNextSample();
    }

    auto* samples = voiceBuffer.getWritePointer (0);

    // The voice's own pitch callback gives all three oscillators the same value, so it is asked
    // once per sample; the ratio is recomputed only when the cents change, and an oscillator is
    // given a frequency only when it differs from the one it has.
    auto lastCents = 0.0f;
    auto lastRatio = 1.0f; // 2^0

    for (int j = 0; j < numSamples; ++j)
    {
        float s = 0.0f;
        const auto sharedCents = ownPitch ? pitchModulation (0, j) : 0.0f;

        for (int k = 0; k < numOscillators; ++k)
        {
            const auto index = (size_t) k;
            auto& oscillator = oscillatorBank.oscillators[index];
            const auto cents = ownPitch ? sharedCents : oscillatorBank.pitchMod (k, j);

            if (! (cents == lastCents))
            {
                lastRatio = (float) std::pow (2.0, (double) cents / 1200.0);
                lastCents = cents;
            }

            const auto frequency = (double) lastRatio * oscillatorBank.oscFrequency[index];

            if (! sameBits (frequency, oscillator.getFrequency()))
                oscillator.setFrequency (frequency);

            s = s + oscillator.getNextSample() * oscillatorBank.settings[index].level;
        }

        samples[j] = s;
    }

    // A section whose cutoff no route reaches gets a modulation of exactly 0 on every sample.
    if (ownLowPass && targetIsModulatedByNothing (modMatrix, modTargetCutoffLpf))
        lowPassSection.processUnmodulated (voiceBuffer, numSamples);
    else
        lowPassSection.process (voiceBuffer, numSamples);

    if (ownHighPass && targetIsModulatedByNothing (modMatrix, modTargetCutoffHpf))
        highPassSection.processUnmodulated (voiceBuffer, numSamples);
    else
        highPassSection.process (voiceBuffer, numSamples);

    // The fourth power is recomputed only when the amplitude changes.
    auto lastAmplitude = std::numeric_limits<float>::quiet_NaN();
    auto lastPower = 0.0f;

    for (int j = 0; j < numSamples; ++j)
    {
        const auto a = clampUnit (ownAmplitude ? amplitudeModulation (j) : ampStage.ampMod (j));

        if (! (a == lastAmplitude))
        {
            lastPower = std::pow (a, 4.0f);
            lastAmplitude = a;
        }

        samples[j] = (lastPower * ampStage.velocityGain) * samples[j];
    }

    for (int channel = 0; channel < outputBuffer.getNumChannels(); ++channel)
        outputBuffer.addFrom (channel, startSample, voiceBuffer, 0, 0, numSamples);

    if (! env1.isActive() && ! env2.isActive())
        clearCurrentNote();
}

void RadadUzadiVoice::prepare (double sampleRate, int newBlockSize)
{
    blockSize = newBlockSize;

    // Room for at least one sample, so that no buffer is ever empty.
    const auto size = juce::jmax (1, newBlockSize);
    env1Values.allocate ((size_t) size, true);
    env2Values.allocate ((size_t) size, true);
    voiceBuffer.setSize (1, size);
    voiceBuffer.clear();

    for (auto& lfo : lfos)
        lfo.prepare (sampleRate, size);

    // Sizes the filters' one-channel state here, so that the first note start, on the audio
    // thread, does not allocate it. Every note start prepares the sections afresh, and a note
    // that is still sounding keeps its filter state.
    if (! isVoiceActive() && sampleRate > 0.0)
    {
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) size, 1 };
        lowPassSection.filter.prepare (spec);
        highPassSection.filter.prepare (spec);
    }
}

void RadadUzadiVoice::setEnvelopeParameters (int index, const juce::ADSR::Parameters& parameters)
{
    auto* env = index == 0 ? &env1 : (index == 1 ? &env2 : nullptr);

    if (env == nullptr)
        return;

    // Setting the parameters recomputes the release slope from the sustain level instead of
    // the level the note-off left, which cuts a release short, to nothing at a sustain of 0.
    // So the unchanged settings of every block leave a released note's slope alone.
    const auto& current = env->getParameters();

    if (releasing
        && current.attack == parameters.attack && current.decay == parameters.decay
        && current.sustain == parameters.sustain && current.release == parameters.release)
        return;

    env->setParameters (parameters);
}

void RadadUzadiVoice::setFilterParameters (int index, float cutoff, float q)
{
    auto* section = index == 0 ? &lowPassSection : (index == 1 ? &highPassSection : nullptr);

    if (section != nullptr)
    {
        section->baseCutoff = cutoff;
        section->resonance = q;
    }
}

void RadadUzadiVoice::setOscillatorSettings (int index, const OscSettings& newSettings)
{
    if (! juce::isPositiveAndBelow (index, numOscillators))
        return;

    oscillatorBank.settings[(size_t) index] = newSettings;
    applyOscillatorSettings (index);
}

void RadadUzadiVoice::applyOscillatorSettings (int index)
{
    if (! juce::isPositiveAndBelow (index, numOscillators))
        return;

    const auto k = (size_t) index;
    const auto& settings = oscillatorBank.settings[k];

    oscillatorBank.oscFrequency[k] = (std::pow (2.0, (double) settings.detune / 1200.0) * oscillatorBank.noteFrequency)
                                       * std::pow (2.0, settings.transpose / 12.0);

    auto& oscillator = static_cast<IOscillator&> (oscillatorBank.oscillators[k]);
    oscillator.setWaveform (settings.waveform);
    oscillator.setFrequency (oscillatorBank.oscFrequency[k]);
}

void RadadUzadiVoice::setLfoParameters (int index, int waveform, float rate, float depth)
{
    if (! juce::isPositiveAndBelow (index, (int) lfos.size()))
        return;

    auto& lfo = lfos[(size_t) index];
    lfo.setRate (rate);
    lfo.depth = depth;
    lfo.waveform = waveform;
}

void RadadUzadiVoice::setModulationMatrix (const ModulationAmounts& amounts)
{
    modMatrix = amounts;
}

float RadadUzadiVoice::pitchModulation (int, int i) const noexcept
{
    const auto e1 = env1Values[i];
    const auto e2 = env2Values[i];
    const auto l1 = lfos[0].getValue (i);
    const auto l2 = lfos[1].getValue (i);
    const auto& m = modMatrix;

    // One unit of pitch modulation is four octaves.
    return (((e1 * m[3] + e2 * m[7]) + l1 * m[11]) + l2 * m[15]) * 4800.0f;
}

float RadadUzadiVoice::lpfCutoffModulation (int i) const noexcept
{
    const auto& m = modMatrix;
    return ((env1Values[i] * m[1] + env2Values[i] * m[5]) + lfos[0].getValue (i) * m[9]) + lfos[1].getValue (i) * m[13];
}

float RadadUzadiVoice::hpfCutoffModulation (int i) const noexcept
{
    const auto& m = modMatrix;
    return ((env1Values[i] * m[2] + env2Values[i] * m[6]) + lfos[0].getValue (i) * m[10]) + lfos[1].getValue (i) * m[14];
}

float RadadUzadiVoice::amplitudeModulation (int i) const noexcept
{
    const auto& m = modMatrix;
    const auto envelopes = env1Values[i] * m[0] + env2Values[i] * m[4];

    // The LFO part only ever lowers the amplitude: 1 plus the routes, limited to [0, 1].
    const auto lfoPart = (lfos[0].getValue (i) * m[8] + lfos[1].getValue (i) * m[12]) + 1.0f;

    return clampUnit (envelopes) * clampUnit (lfoPart);
}

bool RadadUzadiSound::appliesToNote (int)    { return true; }
bool RadadUzadiSound::appliesToChannel (int) { return true; }
