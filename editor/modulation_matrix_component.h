#pragma once

#include "editor/base_component.h"
#include "engine/parameters.h"

#include <array>

// The modulation matrix: one rotary knob per route, sources as rows and targets as columns.
class ModulationMatrixComponent final : public BaseComponent
{
public:
    ModulationMatrixComponent (juce::AudioProcessorValueTreeState& tree,
                               const juce::String& prefix,
                               const juce::String& caption);
    ~ModulationMatrixComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String headerText;
    juce::OwnedArray<juce::Label> sourceLabels;
    juce::OwnedArray<juce::Label> targetLabels;

    // Row-major: the knob of source s and target t is entry s * numModTargets + t.
    std::array<juce::Slider, numModRoutes> routeKnobs;

    // Declared after the knobs so that each goes before the knob it binds.
    std::array<std::unique_ptr<SliderAttachment>, numModRoutes> routeAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrixComponent)
};
