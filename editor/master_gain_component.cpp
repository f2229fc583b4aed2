/*
 * Builds the master panel: one vertical slider with a value box below it, bound to the prefix's
 * _gain parameter and filling the panel under a short top margin. The slider is styled here
 * directly, with the same style and text box that setupSlider would give.
 */
#include "editor/master_gain_component.h"

MasterGainComponent::MasterGainComponent (juce::AudioProcessorValueTreeState& tree,
                                          const juce::String& prefix,
                                          const juce::String& caption)
    : BaseComponent (tree, prefix, caption)
{
    const auto parameterId = parameterPrefix + "_gain";

    gainSlider.setSliderStyle (juce::Slider::LinearVertical);
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 15);
    addAndMakeVisible (gainSlider);
    gainAttachment = std::make_unique<SliderAttachment> (apvts, parameterId, gainSlider);
}

MasterGainComponent::~MasterGainComponent() = default;

void MasterGainComponent::paint (juce::Graphics& g)
{
    paintOutlineAndCaption (g, title);
}

void MasterGainComponent::resized()
{
    // Only 10 off the top here, so the slider starts inside the caption strip.
    auto area = getLocalBounds().reduced (5);
    area.removeFromTop (10);
    gainSlider.setBounds (area);
}
