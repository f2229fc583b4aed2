#include <gtest/gtest.h>

#include "BinaryData.h"
#include "editor/info_component.h"
#include "engine/processor.h"
#include "pixel_count.h"

#include <algorithm>
#include <cstring>

namespace
{
using Bounds = juce::Rectangle<int>;
}

TEST (EditorInfoLayout, AreasAtTheEditorSizeAndAtLowAndNarrowSizes)
{
    struct Case
    {
        int w, h;
        int top, rest, bottom, mid;
        Bounds title, credit, logo;
        int leftWidth;
        Bounds svg, png;
    };

    const Case cases[] {
        // The editor's size.
        { 250, 110, 40, 70, 25, 45, { 10, 0, 230, 40 }, { 10, 95, 230, 5 }, { -5, 35, 260, 55 }, 130, { -20, 35, 130, 55 }, { 140, 35, 130, 55 } },
        // Title strip only: the credit line lies below the panel, both logo boxes 10 high.
        { 250, 30, 30, 0, 0, 0, { 10, 0, 230, 30 }, { 10, 40, 230, 0 }, { -5, 25, 260, 10 }, 130, { -20, 25, 130, 10 }, { 140, 25, 130, 10 } },
        // No logo strip left between title and credit.
        { 250, 65, 40, 25, 25, 0, { 10, 0, 230, 40 }, { 10, 50, 230, 5 }, { -5, 35, 260, 10 }, 130, { -20, 35, 130, 10 }, { 140, 35, 130, 10 } },
        // An odd logo-area width: the right part takes the extra pixel.
        { 251, 110, 40, 70, 25, 45, { 10, 0, 231, 40 }, { 10, 95, 231, 5 }, { -5, 35, 261, 55 }, 130, { -20, 35, 130, 55 }, { 140, 35, 131, 55 } },
        // 20 wide or narrower: no room for text.
        { 20, 110, 40, 70, 25, 45, { 10, 0, 0, 40 }, { 10, 95, 0, 5 }, { -5, 35, 30, 55 }, 15, { -20, 35, 15, 55 }, { 25, 35, 15, 55 } },
        { 12, 110, 40, 70, 25, 45, { 10, 0, 0, 40 }, { 10, 95, 0, 5 }, { -5, 35, 22, 55 }, 11, { -20, 35, 11, 55 }, { 21, 35, 11, 55 } },
        // A credit strip shorter than its margins.
        { 250, 55, 40, 15, 15, 0, { 10, 0, 230, 40 }, { 10, 50, 230, 0 }, { -5, 35, 260, 10 }, 130, { -20, 35, 130, 10 }, { 140, 35, 130, 10 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.w) + " x " + std::to_string (c.h));
        const auto layout = InfoComponent::computeLayout (c.w, c.h);
        EXPECT_EQ (layout.top, c.top);
        EXPECT_EQ (layout.rest, c.rest);
        EXPECT_EQ (layout.bottom, c.bottom);
        EXPECT_EQ (layout.mid, c.mid);
        EXPECT_EQ (layout.titleArea, c.title) << layout.titleArea.toString();
        EXPECT_EQ (layout.creditArea, c.credit) << layout.creditArea.toString();
        EXPECT_EQ (layout.logoArea, c.logo) << layout.logoArea.toString();
        EXPECT_EQ (layout.logoLeftWidth, c.leftWidth);
        EXPECT_EQ (layout.svgBox, c.svg) << layout.svgBox.toString();
        EXPECT_EQ (layout.pngBox, c.png) << layout.pngBox.toString();
    }
}

TEST (EditorInfoResources, SvgLogoIsZeroTerminatedWhiteSvgOnItsCanvas)
{
    const auto size = (size_t) BinaryData::ovt_small_white_svgSize;
    ASSERT_GT (size, 0u);
    EXPECT_EQ (BinaryData::ovt_small_white_svg[size], '\0');
    EXPECT_EQ (std::strlen (BinaryData::ovt_small_white_svg), size);

    const juce::String text (BinaryData::ovt_small_white_svg);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("<!DOCTYPE svg"));

    auto xml = juce::XmlDocument (text).getDocumentElement();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("svg"));
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), juce::String ("0 0 505 493"));

    int filled = 0;

    for (auto* shape : xml->getChildIterator())
    {
        if (! shape->hasAttribute ("fill"))
            continue;

        ++filled;
        EXPECT_EQ (shape->getStringAttribute ("fill").toUpperCase(), juce::String ("#FFFFFF")) << shape->getTagName();
    }

    EXPECT_GT (filled, 0);

    // The drawing fills most of its canvas, which is what drawWithin scales to the box.
    auto drawable = juce::Drawable::createFromSVG (*xml);
    ASSERT_NE (drawable, nullptr);
    const auto drawn = drawable->getDrawableBounds();
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 505.0f, 493.0f).contains (drawn)) << drawn.toString();
    EXPECT_GT (drawn.getWidth(), 400.0f);
    EXPECT_GT (drawn.getHeight(), 400.0f);
}

TEST (EditorInfoResources, PngLogoIsATwoBitIndexedWhiteMarkOnTransparency)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (BinaryData::Brastel_white_png);
    const auto size = BinaryData::Brastel_white_pngSize;
    ASSERT_GT (size, 33);

    // IHDR: 894 x 894, bit depth 2, colour type 3 (indexed).
    EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 16), 894u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 20), 894u);
    EXPECT_EQ (bytes[24], 2);
    EXPECT_EQ (bytes[25], 3);

    const char transparency[] = "tRNS";
    EXPECT_NE (std::search (bytes, bytes + size, transparency, transparency + 4), bytes + size);

    const auto image = juce::ImageCache::getFromMemory (BinaryData::Brastel_white_png, size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 894);
    EXPECT_EQ (image.getHeight(), 894);

    // White wherever anything shows; the corners fully transparent.
    int opaque = 0;

    for (int y = 0; y < 894; y += 3)
    {
        for (int x = 0; x < 894; x += 3)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getAlpha() == 0)
                continue;

            // Edge pixels come back unpremultiplied, a shade off white.
            ++opaque;
            EXPECT_GE (std::min ({ c.getRed(), c.getGreen(), c.getBlue() }), c.getAlpha() == 255 ? 255 : 240) << x << ", " << y;
        }
    }

    EXPECT_GT (opaque, 1000);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (893, 893).getAlpha(), 0);
}

TEST (EditorInfoPanel, HasNoChildrenAndDrawsTitleVersionCreditAndLogos)
{
    RadadUzadiAudioProcessor processor;
    InfoComponent info (processor.apvts, "infoBox", "TaMRo\nVeLiK");
    info.setSize (250, 110);
    EXPECT_EQ (info.getNumChildComponents(), 0);

    juce::Image image (juce::Image::ARGB, 250, 110, true);
    {
        juce::Graphics g (image);
        info.paintEntireComponent (g, true);
    }

    const auto count = [&] (Bounds area) { return countPixels (image, area); };

    // Title: solid white glyphs, two lines centred over the middle of the strip.
    const auto title = count ({ 60, 0, 130, 48 });
    EXPECT_GT (title.white, 40);

    // Version: grey, in the strip's top-left corner.
    const auto version = count ({ 10, 1, 40, 14 });
    EXPECT_GT (version.grey, 10);
    EXPECT_EQ (version.white, 0);

    // Credit: white at 70 %, right-aligned in the 5-pixel row at y 95.
    const auto credit = count ({ 130, 95, 110, 5 });
    EXPECT_GT (credit.any, 10);
    EXPECT_LE (credit.maxAlpha, 179);

    // SVG logo at full strength in the left box, PNG logo at 70 % in the right one, below
    // where the title's second line could reach.
    const auto svg = count ({ 2, 58, 106, 32 });
    EXPECT_GT (svg.any, 100);
    EXPECT_EQ (svg.maxAlpha, 255);

    const auto png = count ({ 160, 58, 86, 32 });
    EXPECT_GT (png.any, 30);
    EXPECT_NEAR (png.maxAlpha, 178, 3);
}
