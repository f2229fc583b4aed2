#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>

// Common base of every editor panel: the parameter tree it binds to, the section prefix of its
// parameters and its caption, plus the slider set-up, outline paint and label placement that
// several panels share.
class BaseComponent : public juce::Component
{
public:
    BaseComponent (juce::AudioProcessorValueTreeState& tree,
                   const juce::String& prefix,
                   const juce::String& caption);
    ~BaseComponent() override;

    juce::AudioProcessorValueTreeState& apvts;
    const juce::String title;
    const juce::String parameterPrefix;

protected:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // A vertical slider with an editable value box below it, added on top of this panel and
    // bound to parameterId. A previous attachment in the slot goes only once the new one exists.
    void setupSlider (juce::Slider& slider,
                      std::unique_ptr<SliderAttachment>& attachment,
                      juce::AudioProcessorValueTreeState& tree,
                      const juce::String& parameterId);

    // Equal columns under the caption strip, one slider per column with its label above it;
    // the remainder of the division stays empty at the right.
    struct LabelledSlider
    {
        juce::Slider& slider;
        juce::Label& label;
    };

    void layOutSliderColumns (std::initializer_list<LabelledSlider> columns);

    // Light-grey rounded outline over the whole panel, caption centred in the top 18 pixels.
    void paintOutlineAndCaption (juce::Graphics& g, const juce::String& caption) const;

    // A control caption: small plain text, added above everything added so far.
    void addControlLabel (juce::Label& label, const juce::String& text, juce::Justification justification);

    // The caption strip of a control: 14 pixels high, starting `distance` pixels above it.
    static void placeLabelAbove (juce::Label& label, const juce::Component& control, int distance = 8);

    static constexpr float labelFontHeight = 8.0f;
    static constexpr int labelHeight = 14;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseComponent)
};
