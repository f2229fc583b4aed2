#pragma once

#include "editor/base_component.h"

// The product title, version, credit line and the two logos, all drawn by paint; no children
// and no parameters.
class InfoComponent final : public BaseComponent
{
public:
    InfoComponent (juce::AudioProcessorValueTreeState& tree,
                   const juce::String& prefix,
                   const juce::String& caption);
    ~InfoComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Where paint puts everything, for a panel of the given size.
    struct Layout
    {
        int top = 0, rest = 0, bottom = 0, mid = 0;  // heights of the title, remaining, credit and logo strips
        juce::Rectangle<int> titleArea;              // title and version
        juce::Rectangle<int> creditArea;
        juce::Rectangle<int> logoArea;
        int logoLeftWidth = 0;                       // width of the logo area's left part
        juce::Rectangle<int> svgBox, pngBox;
    };

    static Layout computeLayout (int width, int height);

private:
    std::unique_ptr<juce::Drawable> svgLogo;
    juce::Image pngLogo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoComponent)
};
