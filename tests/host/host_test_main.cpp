#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// The hosting code runs on this thread, which is the host's message thread, as in a real host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
