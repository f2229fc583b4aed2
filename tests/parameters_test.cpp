#include "engine/parameters.h"

#include <gtest/gtest.h>

TEST (Naming, WaveformChoicesInKeyOrder)
{
    EXPECT_EQ (getWaveformChoices(), juce::StringArray ({ "Sine", "Triangle", "Square", "Saw" }));
}
