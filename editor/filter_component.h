#pragma once

#include "editor/base_component.h"

// One filter section: cutoff and resonance as two vertical sliders.
class FilterComponent final : public BaseComponent
{
public:
    FilterComponent (juce::AudioProcessorValueTreeState& tree,
                     const juce::String& prefix,
                     const juce::String& caption);
    ~FilterComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Slider cutoffSlider, resonanceSlider;
    juce::Label cutoffLabel, resonanceLabel;

    // Declared after the sliders so that each goes before the slider it binds.
    std::unique_ptr<SliderAttachment> cutoffAttachment, resonanceAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComponent)
};
