/*
 * Counts what a test image holds inside a rectangle. Fully transparent pixels are skipped; the
 * rest are tallied as drawn, exactly white or mid-grey, along with the largest alpha seen. The
 * area is half-open, so its bottom row and right column are not read.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

// What a rendered area holds: drawn pixels, solid white ones, mid-grey ones, the strongest alpha.
struct PixelCount
{
    int any = 0, white = 0, grey = 0, maxAlpha = 0;
};

inline PixelCount countPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    PixelCount c;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (p.getAlpha() == 0)
                continue;

            ++c.any;
            c.maxAlpha = std::max (c.maxAlpha, (int) p.getAlpha());
            c.white += p == juce::Colours::white ? 1 : 0;
            c.grey += (std::abs ((int) p.getRed() - 0x80) <= 2 && p.getRed() == p.getGreen() && p.getGreen() == p.getBlue()) ? 1 : 0;
        }
    }

    return c;
}
