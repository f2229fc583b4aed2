/*
 * Builds the delay panel: three vertical sliders bound to the prefix's _time, _feedback and _mix
 * parameters, each labelled above, in three equal columns under the caption. With the editor's
 * prefix "delay", the ids are delay_time, delay_feedback and delay_mix; the benchmark sets
 * delay_mix directly.
 */
#include "editor/delay_component.h"

DelayComponent::DelayComponent (juce::AudioProcessorValueTreeState& tree,
                                const juce::String& prefix,
                                const juce::String& caption)
    : BaseComponent (tree, prefix, caption)
{
    setupSlider (timeSlider, timeAttachment, apvts, parameterPrefix + "_time");
    setupSlider (feedbackSlider, feedbackAttachment, apvts, parameterPrefix + "_feedback");
    setupSlider (mixSlider, mixAttachment, apvts, parameterPrefix + "_mix");

    addControlLabel (timeLabel, "Time", juce::Justification::centred);
    addControlLabel (feedbackLabel, "Feedback", juce::Justification::centred);
    addControlLabel (mixLabel, "Mix", juce::Justification::centred);
}

DelayComponent::~DelayComponent() = default;

void DelayComponent::paint (juce::Graphics& g)
{
    paintOutlineAndCaption (g, title);
}

void DelayComponent::resized()
{
    layOutSliderColumns ({ { timeSlider, timeLabel },
                           { feedbackSlider, feedbackLabel },
                           { mixSlider, mixLabel } });
}
