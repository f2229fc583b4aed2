#pragma once

#include "editor/base_component.h"

// One envelope section: attack, decay, sustain and release as four vertical sliders.
class ADSRComponent final : public BaseComponent
{
public:
    ADSRComponent (juce::AudioProcessorValueTreeState& tree,
                   const juce::String& prefix,
                   const juce::String& caption);
    ~ADSRComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Slider attackSlider, decaySlider, sustainSlider, releaseSlider;
    juce::Label attackLabel, decayLabel, sustainLabel, releaseLabel;

    // Declared after the sliders so that each goes before the slider it binds.
    std::unique_ptr<SliderAttachment> attackAttachment, decayAttachment, sustainAttachment, releaseAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSRComponent)
};
