/*
 * Declares the master gain panel. The attachment is declared after the slider, so it is destroyed
 * before the slider it binds.
 */
#pragma once

#include "editor/base_component.h"

// The master gain: one vertical slider, no label.
class MasterGainComponent final : public BaseComponent
{
public:
    MasterGainComponent (juce::AudioProcessorValueTreeState& tree,
                         const juce::String& prefix,
                         const juce::String& caption);
    ~MasterGainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Slider gainSlider;
    std::unique_ptr<SliderAttachment> gainAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterGainComponent)
};
