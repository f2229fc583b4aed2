#pragma once

#include "editor/base_component.h"

// The master delay: time, feedback and mix as three vertical sliders.
class DelayComponent final : public BaseComponent
{
public:
    DelayComponent (juce::AudioProcessorValueTreeState& tree,
                    const juce::String& prefix,
                    const juce::String& caption);
    ~DelayComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Slider timeSlider, feedbackSlider, mixSlider;
    juce::Label timeLabel, feedbackLabel, mixLabel;

    // Declared after the sliders so that each goes before the slider it binds.
    std::unique_ptr<SliderAttachment> timeAttachment, feedbackAttachment, mixAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayComponent)
};
