#pragma once

#include "editor/base_component.h"

// One LFO set: waveform, rate and depth, in rows of horizontal controls.
class LFOComponent final : public BaseComponent
{
public:
    LFOComponent (juce::AudioProcessorValueTreeState& tree,
                  const juce::String& prefix,
                  const juce::String& caption);
    ~LFOComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::ComboBox waveformBox;
    juce::Slider rateSlider, depthSlider;
    juce::Label waveformLabel, rateLabel, depthLabel;

    // Declared after the controls so that each goes before the control it binds.
    std::unique_ptr<ComboBoxAttachment> waveformAttachment;
    std::unique_ptr<SliderAttachment> rateAttachment, depthAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOComponent)
};
