/*
 * The plugin's audio processor holds the parameter tree, an eight-voice synthesiser, a stereo
 * delay and the on-screen keyboard's state. Each render pushes the parameters to the voices and
 * the delay, renders the synthesiser, runs the delay and applies the master gain. Blocks longer
 * than the prepared size are split into sections of that size.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/delay.h"
#include "engine/parameter_push.h"
#include "engine/parameters.h"
#include "engine/synthesiser.h"
#include "engine/voice.h"

class RadadUzadiAudioProcessor final : public juce::AudioProcessor
{
public:
    // Added once in the constructor; up to maxStealCandidates voices, stealing stays off the heap.
    static constexpr int numVoices = 8;

    RadadUzadiAudioProcessor();
    ~RadadUzadiAudioProcessor() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Reads every parameter the voices and the delay use and hands them the values.
    void updateVoicesFromParameters();

    // Members initialise in declaration order, and engineParameters and masterGain read this tree,
    // so it must be declared before them.
    juce::AudioProcessorValueTreeState apvts;
    RadadUzadiSynthesiser synth;
    StereoDelay masterDelay;
    juce::MidiKeyboardState keyboardState;

private:
    // Renders at most preparedBlockSize samples: push, synthesiser, delay, master gain.
    void renderSection (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages);

    const ResolvedEngineParameters engineParameters { apvts };
    const std::atomic<float>* masterGain = nullptr;
    // Zero until prepareToPlay, and processBlock stays silent while it is.
    int preparedBlockSize = 0;
    // Reserved in prepareToPlay so that copying a section's events does not allocate on the audio
    // thread.
    juce::MidiBuffer sectionMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadadUzadiAudioProcessor)
};
