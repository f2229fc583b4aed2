/*
 * Builds one oscillator panel: a waveform box and three horizontal sliders, each bound to the tree
 * parameter named by the panel prefix plus a fixed suffix, with a label for every control. The
 * constructor creates the controls and their attachments; resized stacks the four controls in
 * equal rows under a caption strip and places each label from its control's bounds.
 */
#include "editor/oscillator_component.h"

#include "engine/parameters.h"

#include <utility>

OscillatorComponent::OscillatorComponent (juce::AudioProcessorValueTreeState& tree,
                                          const juce::String& prefix,
                                          const juce::String& caption)
    : BaseComponent (tree, prefix, caption)
{
    // Items before the attachment, so that its first update selects the current waveform.
    for (const auto& [key, name] : waveformNames)
        waveformBox.addItem (name, key + 1);

    addAndMakeVisible (waveformBox);
    // The attachment selects by item index, and the map yields its keys in ascending order, so
    // index k is waveform k; the IDs are key + 1 only because a combo box does not accept item ID
    // 0.
    waveformAttachment = std::make_unique<ComboBoxAttachment> (apvts, parameterPrefix + "_wave", waveformBox);

    // Sets up one slider row; the attachment is stored in the member passed in, so it lives as
    // long as the panel.
    const auto setUpRow = [this] (juce::Slider& slider,
                                  std::unique_ptr<SliderAttachment>& attachment,
                                  const juce::String& suffix,
                                  const juce::String& valueSuffix)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);

        // An empty suffix, as for level, sets no text suffix at all.
        if (valueSuffix.isNotEmpty())
            slider.setTextValueSuffix (valueSuffix);

        addAndMakeVisible (slider);
        attachment = std::make_unique<SliderAttachment> (apvts, parameterPrefix + suffix, slider);
    };

    setUpRow (levelSlider, levelAttachment, "_level", {});
    setUpRow (transposeSlider, transposeAttachment, "_transpose", " st");
    setUpRow (detuneSlider, detuneAttachment, "_detune", " cents");

    addControlLabel (waveformLabel, "Waveform", juce::Justification::centredLeft);
    addControlLabel (levelLabel, "Level", juce::Justification::centredLeft);
    addControlLabel (transposeLabel, "Transpose", juce::Justification::centredLeft);
    addControlLabel (detuneLabel, "Detune", juce::Justification::centredLeft);
}

OscillatorComponent::~OscillatorComponent() = default;

void OscillatorComponent::paint (juce::Graphics& g)
{
    paintOutlineAndCaption (g, title);
}

void OscillatorComponent::resized()
{
    auto area = getLocalBounds().reduced (2);
    // Four equal rows share what remains after a 14-pixel caption strip: with a height of 200 the
    // reduced area is 196 tall and each row is (196 - 14) / 4 = 45, the integer division leaving 2
    // spare pixels at the bottom.
    const auto rowHeight = (area.getHeight() - 14) / 4;
    area.removeFromTop (14);

    waveformBox.setBounds (area.removeFromTop (rowHeight).reduced (3));
    placeLabelAbove (waveformLabel, waveformBox, 12);

    const std::pair<juce::Slider*, juce::Label*> rows[] = { { &levelSlider, &levelLabel },
                                                            { &transposeSlider, &transposeLabel },
                                                            { &detuneSlider, &detuneLabel } };

    for (const auto& [slider, label] : rows)
    {
        slider->setBounds (area.removeFromTop (rowHeight).reduced (2));
        placeLabelAbove (*label, *slider);
    }
}
