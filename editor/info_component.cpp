/*
 * Draws the information panel from embedded resources. The constructor parses an SVG logo and
 * loads a PNG logo from binary data. paint draws the outline, the two-line title, a version
 * string, a credit line and both logos, inside rectangles from computeLayout. computeLayout is
 * static and depends only on the size, so the layout is rebuilt on every paint and resized has
 * nothing to do.
 */
#include "editor/info_component.h"

#include "BinaryData.h"

InfoComponent::InfoComponent (juce::AudioProcessorValueTreeState& tree,
                              const juce::String& prefix,
                              const juce::String& caption)
    : BaseComponent (tree, prefix, caption)
{
    // Both logos are turned into drawable form once here, never in paint.
    const juce::String svgText (BinaryData::ovt_small_white_svg);

    // If the text does not parse, no element is returned, svgLogo stays null, and paint skips that
    // logo.
    if (auto svgElement = juce::XmlDocument (svgText).getDocumentElement())
        svgLogo = juce::Drawable::createFromSVG (*svgElement);

    // If the bytes do not decode, the image is invalid and paint skips it.
    pngLogo = juce::ImageCache::getFromMemory (BinaryData::Brastel_white_png, BinaryData::Brastel_white_pngSize);
}

InfoComponent::~InfoComponent() = default;

InfoComponent::Layout InfoComponent::computeLayout (int width, int height)
{
    Layout layout;
    auto bounds = juce::Rectangle<int> (width, height);

    // At the editor's 250 by 110: the title strip is 40 high, leaving 70; the credit strip takes
    // 25, leaving 45 for the logos. creditArea becomes x 10, y 95, 230 by 5. logoArea is (-5, 35,
    // 260, 55), split at 130 wide, so svgBox is at x -20 and pngBox at x 140, both 130 by 55.
    const auto titleStrip = bounds.removeFromTop (40);
    layout.top = titleStrip.getHeight();
    layout.rest = bounds.getHeight();

    const auto creditStrip = bounds.removeFromBottom (25);
    layout.bottom = creditStrip.getHeight();
    layout.mid = bounds.getHeight();

    layout.titleArea = titleStrip.reduced (10, 0);
    layout.creditArea = creditStrip.reduced (10);

    layout.logoArea = bounds.expanded (5);
    auto logoParts = layout.logoArea;
    layout.logoLeftWidth = logoParts.getWidth() / 2;
    const auto leftPart = logoParts.removeFromLeft (layout.logoLeftWidth);

    // Each logo is pushed 15 pixels outwards from the middle.
    layout.svgBox = leftPart.translated (-15, 0);
    layout.pngBox = logoParts.translated (15, 0);
    return layout;
}

void InfoComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::lightgrey);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 4.0f, 1.0f);

    const auto layout = computeLayout (getWidth(), getHeight());

    // Fitted text breaks at the title's line feed whatever the line limit.
    g.setColour (juce::Colours::white);
    g.setFont (22.0f);
    g.drawFittedText (title, layout.titleArea, juce::Justification::centred, 1);

    g.setFont (12.0f);
    g.setColour (juce::Colours::grey);
    // The version shares the title's area but sits at its top-left corner.
    g.drawText ("v1.0.0", layout.titleArea, juce::Justification::topLeft, true);

    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (8.0f);
    g.drawText ("Created by Brastel [R.T.]", layout.creditArea, juce::Justification::right, true);

    if (svgLogo != nullptr)
        svgLogo->drawWithin (g, layout.svgBox.toFloat(), juce::RectanglePlacement::centred, 1.0f);

    // Drawn in the credit line's colour, so the image takes its 70 % opacity.
    if (pngLogo.isValid())
        g.drawImageWithin (pngLogo,
                           layout.pngBox.getX(), layout.pngBox.getY(),
                           layout.pngBox.getWidth(), layout.pngBox.getHeight(),
                           juce::RectanglePlacement::centred,
                           false);
}

void InfoComponent::resized()
{
}
