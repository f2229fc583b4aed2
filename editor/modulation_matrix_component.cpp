/*
 * Builds the modulation matrix: one rotary knob per source and target pair, bound to the id from
 * getModRouteParameterId, with source names down the left and target names across the top. Knobs
 * and attachments sit in flat arrays indexed by source * numModTargets + target, in the same order
 * in the constructor and in resized. The caption labels live in OwnedArrays, so they are deleted
 * with the panel.
 */
#include "editor/modulation_matrix_component.h"

#include "engine/juce_compat.h"

ModulationMatrixComponent::ModulationMatrixComponent (juce::AudioProcessorValueTreeState& tree,
                                                      const juce::String& prefix,
                                                      const juce::String& caption)
    : BaseComponent (tree, prefix, caption)
{
    // The header is the panel's own; the route identifiers carry no panel prefix.
    headerText = "Matrix";

    // The new label gets the same string as both its component name and its text.
    const auto addCaption = [this] (juce::OwnedArray<juce::Label>& labels, const juce::String& text)
    {
        auto* label = labels.add (new juce::Label (text, text));
        label->setFont (tamro::plainFont (labelFontHeight));
        addAndMakeVisible (label);
    };

    for (int source = 0; source < numModSources; ++source)
    {
        addCaption (sourceLabels, getModSourceName (source));

        for (int target = 0; target < numModTargets; ++target)
        {
            // Target captions are made only on the first source's pass, so each target gets
            // exactly one label, in target order.
            if (source == 0)
                addCaption (targetLabels, getModTargetName (target));

            // For example, source 1 and target 2 land at numModTargets + 2.
            const auto index = source * numModTargets + target;
            auto& knob = routeKnobs[(size_t) index];
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            addAndMakeVisible (knob);

            routeAttachments[(size_t) index] = std::make_unique<SliderAttachment> (apvts,
                                                                                   getModRouteParameterId (source, target),
                                                                                   knob);
        }
    }
}

ModulationMatrixComponent::~ModulationMatrixComponent() = default;

void ModulationMatrixComponent::paint (juce::Graphics& g)
{
    paintOutlineAndCaption (g, headerText);
}

void ModulationMatrixComponent::resized()
{
    // Only the reduced sizes are used; positions count from the panel's own corner. Sizes
    // may come out negative for tiny panels, which setBounds turns into 0.
    const auto inner = getLocalBounds().reduced (5);
    const auto aw = inner.getWidth();
    const auto ah = inner.getHeight();

    const auto captionWidth = 30;
    const auto colW = (aw - captionWidth) / numModTargets;
    // Removes the caption strip (at most 18 pixels) and the 8-pixel target-caption row, then
    // shares the rest equally among the sources with integer division.
    const auto rowH = (ah - juce::jmin (ah, 18) - 8) / numModSources;

    for (int target = 0; target < numModTargets; ++target)
        targetLabels[target]->setBounds (captionWidth + target * colW + colW / 4, 18, colW, 8);

    for (int source = 0; source < numModSources; ++source)
    {
        // Rows begin at 26, the 18-pixel caption plus the 8-pixel target row.
        const auto y = 26 + source * rowH;
        sourceLabels[source]->setBounds (0, y, captionWidth, rowH);

        for (int target = 0; target < numModTargets; ++target)
            routeKnobs[(size_t) (source * numModTargets + target)].setBounds (captionWidth + target * colW, y, colW - 4, rowH - 4);
    }
}
