/*
 * Builds the envelope panel: four vertical sliders bound to the prefix's _attack, _decay, _sustain
 * and _release parameters, each with a one-letter label. The base class lays them out as equal
 * columns under the outlined caption. All sliders are added before any label, so each label sits
 * above its slider in z-order where they overlap.
 */
#include "editor/adsr_component.h"

ADSRComponent::ADSRComponent (juce::AudioProcessorValueTreeState& tree,
                              const juce::String& prefix,
                              const juce::String& caption)
    : BaseComponent (tree, prefix, caption)
{
    setupSlider (attackSlider, attackAttachment, apvts, parameterPrefix + "_attack");
    setupSlider (decaySlider, decayAttachment, apvts, parameterPrefix + "_decay");
    setupSlider (sustainSlider, sustainAttachment, apvts, parameterPrefix + "_sustain");
    setupSlider (releaseSlider, releaseAttachment, apvts, parameterPrefix + "_release");

    addControlLabel (attackLabel, "A", juce::Justification::centred);
    addControlLabel (decayLabel, "D", juce::Justification::centred);
    addControlLabel (sustainLabel, "S", juce::Justification::centred);
    addControlLabel (releaseLabel, "R", juce::Justification::centred);
}

ADSRComponent::~ADSRComponent() = default;

void ADSRComponent::paint (juce::Graphics& g)
{
    paintOutlineAndCaption (g, title);
}

void ADSRComponent::resized()
{
    layOutSliderColumns ({ { attackSlider, attackLabel },
                           { decaySlider, decayLabel },
                           { sustainSlider, sustainLabel },
                           { releaseSlider, releaseLabel } });
}
