/*
 * Builds a filter panel: cutoff and resonance sliders bound to the prefix's _cutoff and _q
 * parameters, each with a label above, in two equal columns under the caption. The editor makes
 * two of these, with prefixes filter1 and filter2.
 */
#include "editor/filter_component.h"

FilterComponent::FilterComponent (juce::AudioProcessorValueTreeState& tree,
                                  const juce::String& prefix,
                                  const juce::String& caption)
    : BaseComponent (tree, prefix, caption)
{
    setupSlider (cutoffSlider, cutoffAttachment, apvts, parameterPrefix + "_cutoff");
    setupSlider (resonanceSlider, resonanceAttachment, apvts, parameterPrefix + "_q");

    addControlLabel (cutoffLabel, "Cutoff", juce::Justification::centred);
    addControlLabel (resonanceLabel, "Resonance", juce::Justification::centred);
}

FilterComponent::~FilterComponent() = default;

void FilterComponent::paint (juce::Graphics& g)
{
    paintOutlineAndCaption (g, title);
}

void FilterComponent::resized()
{
    layOutSliderColumns ({ { cutoffSlider, cutoffLabel }, { resonanceSlider, resonanceLabel } });
}
