/*
 * Shared mechanics for the editor panels. A derived panel calls setupSlider and addControlLabel
 * from its constructor, layOutSliderColumns from resized and paintOutlineAndCaption from paint.
 * Labels are positioned from bounds that their controls already have, so a control must be placed
 * before placeLabelAbove is called for it.
 */
#include "editor/base_component.h"

#include "engine/juce_compat.h"

BaseComponent::BaseComponent (juce::AudioProcessorValueTreeState& tree,
                              const juce::String& prefix,
                              const juce::String& caption)
    : apvts (tree),
      title (caption),
      parameterPrefix (prefix)
{
}

BaseComponent::~BaseComponent() = default;

void BaseComponent::setupSlider (juce::Slider& slider,
                                 std::unique_ptr<SliderAttachment>& attachment,
                                 juce::AudioProcessorValueTreeState& tree,
                                 const juce::String& parameterId)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 15);
    addAndMakeVisible (slider);
    // The attachment is created last, after the slider is styled and added, and from then on keeps
    // the slider and the parameter in step.
    attachment = std::make_unique<SliderAttachment> (tree, parameterId, slider);
}

void BaseComponent::layOutSliderColumns (std::initializer_list<LabelledSlider> columns)
{
    auto area = getLocalBounds().reduced (5);
    // Skips the 18-pixel caption strip that paintOutlineAndCaption draws into.
    area.removeFromTop (18);
    // Integer division, so the list must not be empty. For example, an inner width of 190 with
    // four columns gives 47 pixels each, leaving 2 pixels free.
    const auto columnWidth = area.getWidth() / (int) columns.size();

    for (const auto& column : columns)
    {
        column.slider.setBounds (area.removeFromLeft (columnWidth).reduced (2));
        // For a 110-pixel-high panel, the slider starts at y 25 (5 + 18 + 2), so the label runs
        // from y 17 to 31 and reaches 6 pixels into the slider's top.
        placeLabelAbove (column.label, column.slider);
    }
}

void BaseComponent::paintOutlineAndCaption (juce::Graphics& g, const juce::String& caption) const
{
    // The caption shares the outline's colour.
    g.setColour (juce::Colours::lightgrey);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 4.0f, 1.0f);
    g.setFont (12.0f);
    g.drawFittedText (caption, getLocalBounds().removeFromTop (18), juce::Justification::centred, 1);
}

void BaseComponent::addControlLabel (juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setFont (tamro::plainFont (labelFontHeight));
    addAndMakeVisible (label);
}

void BaseComponent::placeLabelAbove (juce::Label& label, const juce::Component& control, int distance)
{
    label.setBounds (control.getX(), control.getY() - distance, control.getWidth(), labelHeight);
}
