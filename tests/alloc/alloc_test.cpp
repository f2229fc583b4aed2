/*
 * Checks that the allocation counter sees every kind of heap call inside a scope and none outside
 * it. It then drives the processor's audio thread with dense MIDI while three other threads change
 * parameters, load saved state and play the keyboard state. It asserts that processBlock made no
 * counted allocation or release. The counter is reset just before the block loop, and a Scope
 * wraps only the processBlock call, so setup, the helper threads and the per-block checks stay
 * uncounted.
 */
#include "allocation_counter.h"

#include "engine/processor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>

namespace
{
// Keeps the compiler from pairing an allocation with its release and removing both.
template <typename Pointer>
Pointer escape (Pointer p)
{
    // The empty asm takes p in a register as both input and output and clobbers memory, so the
    // compiler must treat the pointer as used and possibly changed.
    asm volatile ("" : "+r" (p) : : "memory");
    return p;
}

std::string describeAllocations()
{
    // Only for the failure message: it symbolises stacks, which allocates, so it must run with no
    // scope open.
    std::string text = std::to_string (AllocationCounter::allocations()) + " allocation(s), "
                     + std::to_string (AllocationCounter::deallocations()) + " release(s), from:\n";

    for (const auto& stack : AllocationCounter::describeRecordedStacks())
        text += stack + "  --\n";

    return text;
}

void setParameter (RadadUzadiAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    // The value is given in the parameter's own range and converted to 0..1 before the host is
    // notified.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool isWaveform (const juce::String& id) { return id.endsWith ("_wave"); }
bool isRoute (const juce::String& id)    { return id.startsWith ("mod__"); }

// Every parameter set at random, the routes kept at half or more so that all sixteen stay on.
void randomiseParameters (RadadUzadiAudioProcessor& processor, std::mt19937& random, bool includeWaveforms)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = ranged->getParameterID();

        // The parameter thread passes false, so only the block loop changes waveforms and its
        // every-100-blocks schedule holds.
        if (isWaveform (id) && ! includeWaveforms)
            continue;

        // Example: a draw of 0.2 gives a route 0.6 normalised, while any other parameter gets 0.2
        // itself.
        const auto value = isRoute (id) ? 0.5f + 0.5f * unit (random) : unit (random);
        parameter->setValueNotifyingHost (value);
    }
}
} // namespace

TEST (AllocationCounter, CountsEveryKindOfAllocationInsideAScopeOnly)
{
    // Seven allocations, each released before the scope ends: new, new[], over-aligned new,
    // malloc, calloc, realloc of null and a HeapBlock.
    AllocationCounter::reset();

    {
        AllocationCounter::Scope scope;

        delete escape (new int (1));
        delete[] escape (new float[8]);

        struct alignas (64) Wide { float values[16]; };
        delete escape (new Wide());

        std::free (escape (std::malloc (16)));
        std::free (escape (std::calloc (4, 4)));
        std::free (escape (std::realloc (nullptr, 32)));

        juce::HeapBlock<float> block (64);
        escape (block.get());
        block.free();
    }

    EXPECT_EQ (AllocationCounter::allocations(), 7);
    EXPECT_EQ (AllocationCounter::deallocations(), 7);

    // An allocation with no scope open must stay uncounted. So must a thread that opens and closes
    // its own scope without allocating, because scope depth is per thread.
    AllocationCounter::reset();
    delete escape (new int (2));
    std::thread ([] { AllocationCounter::Scope scope; }).join();
    EXPECT_EQ (AllocationCounter::allocations(), 0);
}

// The audio thread under load: note storms that keep stealing voices, pedals and all-notes-off,
// all sixteen routes on, every waveform, parameters moved and state saved and loaded from other
// threads, and notes played on the on-screen keyboard. Nothing inside processBlock may allocate
// or release memory.
TEST (AudioThreadAllocation, ProcessBlockAllocatesNothing)
{
    struct Setup { double sampleRate; int blockSize; int blocks; };

    // Each setup builds its own processor and seeds its random source with the same value, so the
    // MIDI sequence repeats from run to run.
    for (const auto& setup : { Setup { 48000.0, 512, 2500 }, Setup { 44100.0, 128, 4000 } })
    {
        SCOPED_TRACE (setup.sampleRate);

        RadadUzadiAudioProcessor processor;
        std::mt19937 random (1234);

        // A few real state blocks for the loader thread, all with every route on.
        std::vector<juce::MemoryBlock> states;

        for (int i = 0; i < 4; ++i)
        {
            randomiseParameters (processor, random, true);
            states.emplace_back();
            processor.getStateInformation (states.back());
        }

        randomiseParameters (processor, random, true);
        processor.prepareToPlay (setup.sampleRate, setup.blockSize);

        juce::AudioBuffer<float> buffer (2, setup.blockSize);
        juce::MidiBuffer midi;
        // Room for the events is reserved once, before counting starts.
        midi.ensureSize (16384);

        std::atomic<bool> stop { false };
        std::atomic<int> parameterSweeps { 0 }, stateLoads { 0 }, keyboardNotes { 0 };

        std::thread parameterThread ([&]
        {
            std::mt19937 r (99);

            while (! stop)
            {
                randomiseParameters (processor, r, false);
                ++parameterSweeps;
                std::this_thread::yield();
            }
        });

        std::thread stateThread ([&]
        {
            size_t next = 0;

            while (! stop)
            {
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);

                // Even loads cycle through the stored blocks, odd loads play back the state just
                // saved. Example: next 0, 2, 4, 6 pick states 0, 1, 2, 3, and next 8 wraps back to
                // state 0.
                const auto& block = (next % 2 == 0) ? states[(next / 2) % states.size()] : saved;
                processor.setStateInformation (block.getData(), (int) block.getSize());
                ++next;
                ++stateLoads;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

        std::thread keyboardThread ([&]
        {
            std::mt19937 r (7);
            std::uniform_int_distribution<int> note (36, 96);

            while (! stop)
            {
                const auto n = note (r);
                processor.keyboardState.noteOn (1, n, 0.8f);
                std::this_thread::sleep_for (std::chrono::microseconds (300));
                processor.keyboardState.noteOff (1, n, 0.0f);
                ++keyboardNotes;
            }
        });

        std::uniform_int_distribution<int> note (24, 108), position (0, setup.blockSize - 1), percent (0, 99);
        std::uniform_real_distribution<float> velocity (0.05f, 1.0f);
        int busyBlocks = 0;
        bool audible = false;

        AllocationCounter::reset();

        for (int b = 0; b < setup.blocks; ++b)
        {
            // Waveforms change every 100 blocks, so every waveform plays on every oscillator and
            // LFO; the parameter thread leaves them alone.
            if (b % 100 == 0)
            {
                // Example: block 500 gives w = 1, so the oscillators get 1, 2, 3 and the LFOs 1
                // and 2. Block 700 gives w = 3, so the oscillators get 3, 0, 1 and the LFOs 3 and
                // 0.
                const auto w = (float) ((b / 100) % 4);

                for (int k = 0; k < 3; ++k)
                    setParameter (processor, "osc" + juce::String (k) + "_wave", std::fmod (w + (float) k, 4.0f));

                setParameter (processor, "lfo0_wave", w);
                setParameter (processor, "lfo1_wave", std::fmod (w + 1.0f, 4.0f));
            }

            midi.clear();

            // Each block has three note-ons at random positions. Note-offs come with a 40% chance,
            // sustain pedal (controller 64) with 5%, sostenuto (66) with 3% and all-notes-off with
            // 1%.
            for (int e = 0; e < 3; ++e)
                midi.addEvent (juce::MidiMessage::noteOn (1, note (random), velocity (random)), position (random));

            if (percent (random) < 40)
                midi.addEvent (juce::MidiMessage::noteOff (1, note (random)), position (random));

            if (percent (random) < 5)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, percent (random) < 50 ? 127 : 0), position (random));

            if (percent (random) < 3)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 66, percent (random) < 50 ? 127 : 0), position (random));

            if (percent (random) < 1)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), position (random));

            {
                // Only this call is counted. The voice-activity and magnitude checks below run
                // outside the scope.
                AllocationCounter::Scope scope;
                processor.processBlock (buffer, midi);
            }

            int active = 0;

            for (int v = 0; v < processor.synth.getNumVoices(); ++v)
                active += processor.synth.getVoice (v)->isVoiceActive() ? 1 : 0;

            // A block counts as busy only when every voice is still active after it.
            busyBlocks += active == processor.synth.getNumVoices() ? 1 : 0;
            audible = audible || buffer.getMagnitude (0, setup.blockSize) > 0.0f;
        }

        // The helper threads are stopped and joined before the counts are read, so none is still
        // running while the results are checked.
        stop = true;
        parameterThread.join();
        stateThread.join();
        keyboardThread.join();

        // On failure the message lists both counts and the recorded call stacks.
        EXPECT_EQ (AllocationCounter::allocations(), 0) << describeAllocations();
        EXPECT_EQ (AllocationCounter::deallocations(), 0);

        // The load was real: voices were all busy, so new notes stole, and the other threads ran.
        EXPECT_GT (busyBlocks, setup.blocks / 2);
        EXPECT_TRUE (audible);
        EXPECT_GT (parameterSweeps.load(), 10);
        EXPECT_GT (stateLoads.load(), 10);
        EXPECT_GT (keyboardNotes.load(), 10);
    }
}
