// The processor used from several threads at once, as hosts do: the audio thread renders while
// another thread moves parameters, a third saves and restores the state and a fourth plays the
// on-screen keyboard. Built with ThreadSanitizer by scripts/sanitizers.sh, which runs just these
// tests there; in the other builds they check that nothing breaks.

#include "engine/processor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

TEST (Threading, RenderingWhileParametersStateAndKeyboardChangeElsewhere)
{
    RadadUzadiAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::MemoryBlock initialState;
    processor.getStateInformation (initialState);

    std::atomic<bool> stop { false };
    std::atomic<int> sweeps { 0 }, loads { 0 }, keys { 0 };

    std::thread parameterThread ([&]
    {
        std::mt19937 random (1);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto& parameters = processor.getParameters();

        while (! stop)
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (unit (random));

            ++sweeps;
        }
    });

    std::thread stateThread ([&]
    {
        while (! stop)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);

            const auto& block = (loads % 3 == 0) ? initialState : saved;
            processor.setStateInformation (block.getData(), (int) block.getSize());
            ++loads;
        }
    });

    std::thread keyboardThread ([&]
    {
        std::mt19937 random (2);
        std::uniform_int_distribution<int> note (40, 90);

        while (! stop)
        {
            const auto n = note (random);
            processor.keyboardState.noteOn (1, n, 0.7f);
            std::this_thread::yield();
            processor.keyboardState.noteOff (1, n, 0.0f);
            ++keys;
        }
    });

    // The audio thread: a note storm over the blocks, with a sustain pedal now and then.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::mt19937 random (3);
    std::uniform_int_distribution<int> note (30, 100), position (0, 255);
    bool finite = true;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    int block = 0;

    // Enough blocks for every thread to have done its work many times, with a time limit that
    // keeps slow sanitizer builds bounded.
    for (; block < 3000 && (block < 300 || sweeps < 20 || loads < 20 || keys < 20); ++block)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            break;

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, note (random), 0.9f), position (random));
        midi.addEvent (juce::MidiMessage::noteOff (1, note (random)), position (random));

        if (block % 50 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, (block / 50) % 2 == 0 ? 127 : 0), 0);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i));
    }

    stop = true;
    parameterThread.join();
    stateThread.join();
    keyboardThread.join();

    EXPECT_TRUE (finite);
    EXPECT_GE (block, 300);
    EXPECT_GT (sweeps.load(), 0);
    EXPECT_GT (loads.load(), 0);
    EXPECT_GT (keys.load(), 0);

    // Still whole afterwards: a saved block restores every value it holds.
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    juce::MemoryBlock finalState;
    processor.getStateInformation (finalState);

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.5f);

    processor.setStateInformation (finalState.getData(), (int) finalState.getSize());

    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_FLOAT_EQ (processor.getParameters()[i]->getValue(), values[(size_t) i]) << i;
}
