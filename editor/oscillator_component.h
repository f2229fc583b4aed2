#pragma once

#include "editor/base_component.h"

// One oscillator set: waveform, level, transpose and detune, in rows of horizontal controls.
class OscillatorComponent final : public BaseComponent
{
public:
    OscillatorComponent (juce::AudioProcessorValueTreeState& tree,
                         const juce::String& prefix,
                         const juce::String& caption);
    ~OscillatorComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::ComboBox waveformBox;
    juce::Slider levelSlider, transposeSlider, detuneSlider;
    juce::Label waveformLabel, levelLabel, transposeLabel, detuneLabel;

    // Declared after the controls so that each goes before the control it binds.
    std::unique_ptr<ComboBoxAttachment> waveformAttachment;
    std::unique_ptr<SliderAttachment> levelAttachment, transposeAttachment, detuneAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorComponent)
};
