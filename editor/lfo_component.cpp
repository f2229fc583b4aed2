/*
 * Builds an LFO panel: a waveform combo box filled from waveformNames and bound to the prefix's
 * _wave parameter, plus rate and depth horizontal sliders without value boxes, bound to _rate and
 * _depth. resized stacks the three controls in equal rows under the caption, each with its label
 * placed above it.
 */
#include "editor/lfo_component.h"

#include "engine/parameters.h"

LFOComponent::LFOComponent (juce::AudioProcessorValueTreeState& tree,
                            const juce::String& prefix,
                            const juce::String& caption)
    : BaseComponent (tree, prefix, caption)
{
    // Items before the attachment, so that its first update selects the current waveform.
    for (const auto& [key, name] : waveformNames)
        waveformBox.addItem (name, key + 1);

    addAndMakeVisible (waveformBox);
    waveformAttachment = std::make_unique<ComboBoxAttachment> (apvts, parameterPrefix + "_wave", waveformBox);

    rateSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    rateSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    rateSlider.setTextValueSuffix (" Hz");
    addAndMakeVisible (rateSlider);
    rateAttachment = std::make_unique<SliderAttachment> (apvts, parameterPrefix + "_rate", rateSlider);

    depthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    depthSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (depthSlider);
    depthAttachment = std::make_unique<SliderAttachment> (apvts, parameterPrefix + "_depth", depthSlider);

    addControlLabel (waveformLabel, "Waveform", juce::Justification::centredLeft);
    addControlLabel (rateLabel, "Rate", juce::Justification::centredLeft);
    addControlLabel (depthLabel, "Depth", juce::Justification::centredLeft);
}

LFOComponent::~LFOComponent() = default;

void LFOComponent::paint (juce::Graphics& g)
{
    paintOutlineAndCaption (g, title);
}

void LFOComponent::resized()
{
    auto area = getLocalBounds().reduced (3);
    // For a 110-pixel panel: 104 after reducing, so (104 - 18) / 3 = 28 per row, with rows
    // starting at y 21, 49 and 77.
    const auto rowHeight = (area.getHeight() - 18) / 3;
    area.removeFromTop (18);

    waveformBox.setBounds (area.removeFromTop (rowHeight).reduced (4));
    // The box is inset by 4 rather than 2, so its label goes 12 pixels up: box at y 25, label at y
    // 13.
    placeLabelAbove (waveformLabel, waveformBox, 12);

    rateSlider.setBounds (area.removeFromTop (rowHeight).reduced (2));
    placeLabelAbove (rateLabel, rateSlider);

    depthSlider.setBounds (area.removeFromTop (rowHeight).reduced (2));
    placeLabelAbove (depthLabel, depthSlider);
}
