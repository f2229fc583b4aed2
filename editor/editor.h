/*
 * Declares the plug-in window, which keeps a reference to its processor and owns every panel. The
 * filters, envelopes and keyboard are direct members built in the initialiser list. The
 * oscillator, LFO, matrix, delay, master and info panels are held by unique_ptr and created in the
 * constructor body, so they are null while setSize first calls resized.
 */
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include "editor/panels.h"
#include "engine/processor.h"

#include <array>
#include <memory>

// The plug-in window: twelve control panels, the information panel and the on-screen keyboard
// at fixed places, repainted about 30 times a second.
class RadadUzadiAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                             public juce::Timer
{
public:
    explicit RadadUzadiAudioProcessorEditor (RadadUzadiAudioProcessor& processorToEdit);
    ~RadadUzadiAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    RadadUzadiAudioProcessor& audioProcessor;

    std::array<std::unique_ptr<OscillatorComponent>, 3> oscComponents;
    FilterComponent filter1Component;
    FilterComponent filter2Component;
    ADSRComponent adsr1Component;
    ADSRComponent adsr2Component;
    std::unique_ptr<LFOComponent> lfo1Component;
    std::unique_ptr<LFOComponent> lfo2Component;
    std::unique_ptr<ModulationMatrixComponent> matrixComponent;
    std::unique_ptr<DelayComponent> delayComponent;
    std::unique_ptr<MasterGainComponent> masterComponent;
    std::unique_ptr<InfoComponent> infoComponent;
    juce::MidiKeyboardComponent keyboardComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadadUzadiAudioProcessorEditor)
};
