/*
 * Tests the plugin processor end to end through its public audio and MIDI entry points. Helpers
 * build a prepared processor, count busy voices, let the delay's ramps settle and build
 * output-only bus layouts. The tests cover construction and fixed properties, which output layouts
 * are accepted, and rendering in mono, with no channels, in oversize and empty blocks and before
 * prepareToPlay. They also cover what a new sample rate does to sounding notes, how master gain
 * scales the output, and how host MIDI and the on-screen keyboard meet in one keyboard state.
 */
#include "engine/processor.h"
#include "tests/test_helpers.h"

#include <gtest/gtest.h>

#include <memory>

using testing_helpers::renderProcessor;
using testing_helpers::setParameter;
using testing_helpers::TimedMessage;

namespace
{
juce::MidiMessage on (int note, float velocity = 1.0f) { return juce::MidiMessage::noteOn (1, note, velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

// Returns a processor that can render at once; the defaults are 44.1 kHz and 256-sample blocks.
std::unique_ptr<RadadUzadiAudioProcessor> makePrepared (double rate = 44100.0, int block = 256)
{
    auto processor = std::make_unique<RadadUzadiAudioProcessor>();
    processor->prepareToPlay (rate, block);
    return processor;
}

// Counts the voices the synthesiser reports as busy.
int countActiveVoices (RadadUzadiAudioProcessor& processor)
{
    int active = 0;

    for (int i = 0; i < processor.synth.getNumVoices(); ++i)
        active += processor.synth.getVoice (i)->isVoiceActive() ? 1 : 0;

    return active;
}

// Lets the delay's ramps reach the current settings: one block sets them as targets, and the
// next prepare ends the ramps.
void settle (RadadUzadiAudioProcessor& processor)
{
    renderProcessor (processor, 1, 1);
    processor.prepareToPlay (44100.0, 256);
}

// A layout with one output bus of the given set and no input bus.
juce::AudioProcessor::BusesLayout outputLayout (const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (set);
    return layout;
}
} // namespace

TEST (Processor, ConstructionBuildsEightVoicesOneSoundAndOneStereoOutput)
{
    // Built through the plugin entry point as a host would build it, then cast to check the
    // concrete type.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* processor = dynamic_cast<RadadUzadiAudioProcessor*> (created.get());
    ASSERT_NE (processor, nullptr);

    ASSERT_EQ (processor->synth.getNumVoices(), 8);

    for (int i = 0; i < 8; ++i)
        EXPECT_NE (dynamic_cast<RadadUzadiVoice*> (processor->synth.getVoice (i)), nullptr);

    ASSERT_EQ (processor->synth.getNumSounds(), 1);
    EXPECT_NE (dynamic_cast<RadadUzadiSound*> (processor->synth.getSound (0).get()), nullptr);
    // The synthesiser has no sample rate until prepareToPlay runs.
    EXPECT_EQ (processor->synth.getSampleRate(), 0.0);

    EXPECT_EQ (processor->getBusCount (true), 0);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor->getBus (false, 0)->isEnabled());

    EXPECT_EQ (processor->apvts.state.getType().toString(), "PARAMS");
    EXPECT_EQ (processor->getParameters().size(), 50);
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
}

TEST (Processor, FixedProperties)
{
    RadadUzadiAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Tamro");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    processor.changeProgramName (0, "Lead");
    EXPECT_EQ (processor.getProgramName (0), juce::String());
}

TEST (Processor, OnlyDisabledMonoOrStereoOutputsAreSupported)
{
    RadadUzadiAudioProcessor processor;

    for (const auto& set : { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        SCOPED_TRACE (set.getDescription());
        EXPECT_TRUE (processor.isBusesLayoutSupported (outputLayout (set)));
    }

    // Any set with more than two channels is refused, and setBusesLayout refuses it too.
    for (const auto& set : { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::quadraphonic(),
                             juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create7point1(),
                             juce::AudioChannelSet::discreteChannels (3) })
    {
        SCOPED_TRACE (set.getDescription());
        EXPECT_FALSE (processor.isBusesLayoutSupported (outputLayout (set)));
        EXPECT_FALSE (processor.setBusesLayout (outputLayout (set)));
    }

    // An input bus is refused even alongside a stereo output.
    auto withInput = outputLayout (juce::AudioChannelSet::stereo());
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (withInput));

    EXPECT_TRUE (processor.setBusesLayout (outputLayout (juce::AudioChannelSet::mono())));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

TEST (Processor, MonoAndChannelLessBlocksRender)
{
    auto processor = std::make_unique<RadadUzadiAudioProcessor>();
    ASSERT_TRUE (processor->setBusesLayout (outputLayout (juce::AudioChannelSet::mono())));
    processor->prepareToPlay (44100.0, 256);
    setParameter (processor->apvts, "delay_mix", 0.5f);

    const auto mono = renderProcessor (*processor, 4096, 256, { { 0, on (60) } }, 1);
    EXPECT_GT (testing_helpers::rms (mono), 0.01);

    // A disabled output gives a block without channels.
    juce::AudioBuffer<float> none (0, 256);
    juce::MidiBuffer midi;
    processor->processBlock (none, midi);
    // The channel-less block does not stop the note; the voice started by the mono render is still
    // active.
    EXPECT_EQ (countActiveVoices (*processor), 1);
}

TEST (Processor, DefaultPatchSoundsEquallyInBothChannels)
{
    auto processor = makePrepared();
    // The note-on at sample 5 leaves samples 0 to 4 silent, and the default patch writes the same
    // signal to both channels.
    const auto out = renderProcessor (*processor, 8192, 256, { { 5, on (69, 0.8f) } });

    EXPECT_GT (testing_helpers::rms (out, 0), 0.01);

    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (out.getSample (0, i), 0.0f);
}

TEST (Processor, OversizeBlockRendersAsBlocksOfTheAnnouncedSize)
{
    // Event times straddle 256-sample boundaries: 511 falls at the end of the second announced
    // block and 512 at the start of the third.
    const std::vector<TimedMessage> events { { 10, on (60) }, { 300, on (64, 0.5f) }, { 511, on (67) },
                                             { 512, off (60) }, { 700, off (64) }, { 999, on (72) } };

    // 1024 is four announced blocks, 1000 is three blocks plus 232 samples, and 257 is one block
    // plus 1 sample.
    for (int total : { 1024, 1000, 257 })
    {
        SCOPED_TRACE (total);
        auto split = makePrepared (44100.0, 256);
        auto whole = makePrepared (44100.0, 256);

        for (auto* p : { split.get(), whole.get() })
        {
            // Both processors get the same settings, so block size is the only difference between
            // the two renders.
            setParameter (p->apvts, "adsr1_attack", 0.01f);
            setParameter (p->apvts, "delay_time", 3.0f);
            setParameter (p->apvts, "delay_mix", 0.7f);
            setParameter (p->apvts, "delay_feedback", 0.5f);
            setParameter (p->apvts, "mod__LFO1_Cutoff LPF", 0.3f);
        }

        const auto expected = renderProcessor (*split, total, 256, events);
        // One block of the full length must match 256-sample blocks sample for sample.
        const auto actual = renderProcessor (*whole, total, total, events);
        EXPECT_TRUE (testing_helpers::identical (expected, actual));
        EXPECT_GT (testing_helpers::rms (actual), 0.001);

        // Both carry on in the same state.
        const auto nextExpected = renderProcessor (*split, 256, 256, { { 30, off (72) } });
        const auto nextActual = renderProcessor (*whole, 256, 256, { { 30, off (72) } });
        EXPECT_TRUE (testing_helpers::identical (nextExpected, nextActual));
    }
}

TEST (Processor, EmptyBlockChangesNothing)
{
    auto withEmpty = makePrepared();
    auto without = makePrepared();

    for (auto* p : { withEmpty.get(), without.get() })
    {
        setParameter (p->apvts, "delay_mix", 0.5f);
        renderProcessor (*p, 256, 256, { { 0, on (60) } });
    }

    // Past attack and decay, so the note is released from its sustain level in both.
    renderProcessor (*withEmpty, 10240, 256);
    renderProcessor (*without, 10240, 256);

    // An empty block on its own.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    withEmpty->processBlock (empty, midi);

    // Only the empty block differs between the two processors, so identical output shows that it
    // left voices and delay unchanged.
    EXPECT_TRUE (testing_helpers::identical (renderProcessor (*withEmpty, 1024, 256),
                                             renderProcessor (*without, 1024, 256)));

    // A note-off in an empty block is not lost: it acts as at the start of the next block.
    midi.addEvent (off (60), 0);
    withEmpty->processBlock (empty, midi);
    // Voice 0 plays note 60; after the note-off it is releasing but still active.
    EXPECT_TRUE (withEmpty->synth.getVoice (0)->isPlayingButReleased());

    EXPECT_TRUE (testing_helpers::identical (renderProcessor (*withEmpty, 8192, 256),
                                             renderProcessor (*without, 8192, 256, { { 0, off (60) } })));
    // 8192 samples, about 0.19 s, outlast the default 0.1 s release, so no voice is left.
    EXPECT_EQ (countActiveVoices (*withEmpty), 0);
}

TEST (Processor, BlockBeforePrepareStaysSilent)
{
    RadadUzadiAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (on (60), 0);

    // Before prepareToPlay the block is cleared, including the 0.5 sample placed in it, and the
    // note-on starts no voice.
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (testing_helpers::isSilent (buffer));
    EXPECT_EQ (countActiveVoices (processor), 0);
}

TEST (Processor, NewSampleRateStopsNotesAtOnceSameRateDoesNot)
{
    auto processor = makePrepared (44100.0, 256);
    renderProcessor (*processor, 2048, 256, { { 0, on (60) }, { 0, on (64) } });
    ASSERT_EQ (countActiveVoices (*processor), 2);

    // Same rate with a new block size: both notes keep sounding.
    processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (countActiveVoices (*processor), 2);
    EXPECT_GT (testing_helpers::rms (renderProcessor (*processor, 512, 512)), 0.01);

    // A new rate stops every note at once without a release tail and sets both the synthesiser and
    // the delay to 48 kHz, so the next block is silent.
    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (countActiveVoices (*processor), 0);
    EXPECT_EQ (processor->synth.getSampleRate(), 48000.0);
    EXPECT_EQ (processor->masterDelay.sampleRate, 48000.0);
    EXPECT_TRUE (testing_helpers::isSilent (renderProcessor (*processor, 512, 512)));

    // Every voice takes the new block size from prepareToPlay.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (dynamic_cast<RadadUzadiVoice*> (processor->synth.getVoice (i))->blockSize, 512);
}

TEST (Processor, MasterGainScalesEveryBlockFromTheNextBlockOn)
{
    const std::vector<TimedMessage> events { { 0, on (60) }, { 2000, off (60) } };

    auto unity = makePrepared();
    auto doubled = makePrepared();
    auto muted = makePrepared();

    // Mix, time and feedback differ from their defaults. settle ends the delay's ramps, so all
    // three processors start from the same state.
    for (auto* p : { unity.get(), doubled.get(), muted.get() })
    {
        setParameter (p->apvts, "adsr1_attack", 0.01f);
        setParameter (p->apvts, "delay_mix", 1.0f);
        setParameter (p->apvts, "delay_time", 100.0f);
        setParameter (p->apvts, "delay_feedback", 0.9f);
        settle (*p);
    }

    // Gain is set after settling, so the first rendered block already uses it.
    setParameter (doubled->apvts, "master_gain", 2.0f);
    setParameter (muted->apvts, "master_gain", 0.0f);

    const auto reference = renderProcessor (*unity, 8192, 256, events);
    const auto twice = renderProcessor (*doubled, 8192, 256, events);
    const auto silent = renderProcessor (*muted, 8192, 256, events);

    // Echoes are still sounding at the end, and yet no tail is reported.
    EXPECT_GT (testing_helpers::rms (reference, 0, 7000, 1192), 1.0e-3);
    EXPECT_EQ (unity->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (testing_helpers::isSilent (silent));

    // Gain multiplies the output exactly, so the doubled render equals 2 × the reference sample
    // for sample.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8192; ++i)
            ASSERT_EQ (twice.getSample (c, i), 2.0f * reference.getSample (c, i));

    // A change between blocks applies to the whole next block as a step.
    auto stepped = makePrepared();
    auto steady = makePrepared();
    const auto first = renderProcessor (*stepped, 1024, 256, { { 0, on (67) } });
    renderProcessor (*steady, 1024, 256, { { 0, on (67) } });
    // Set after 1024 samples have rendered. The next 256-sample block is exactly half the steady
    // one from its first sample, with no ramp.
    setParameter (stepped->apvts, "master_gain", 0.5f);
    const auto after = renderProcessor (*stepped, 256, 256);
    const auto plain = renderProcessor (*steady, 256, 256);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (after.getSample (0, i), 0.5f * plain.getSample (0, i));

    EXPECT_GT (testing_helpers::rms (first), 0.0);
}

TEST (Processor, OnScreenKeyboardAndHostNotesMeetInTheKeyboardState)
{
    auto processor = makePrepared();

    // A note from the host shows on the keyboard.
    renderProcessor (*processor, 256, 256, { { 17, on (64) } });
    EXPECT_TRUE (processor->keyboardState.isNoteOn (1, 64));
    renderProcessor (*processor, 256, 256, { { 0, off (64) } });
    EXPECT_FALSE (processor->keyboardState.isNoteOn (1, 64));
    // One second with no input lets the released note finish, so the next note takes voice 0
    // again.
    renderProcessor (*processor, 44100, 256);
    ASSERT_EQ (countActiveVoices (*processor), 0);

    // A note played on the keyboard between blocks sounds in the next block.
    processor->keyboardState.noteOn (1, 60, 0.9f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    // The keyboard state adds its pending note-on to the block's MIDI buffer, and that is how the
    // note reaches the synthesiser.
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_GT (testing_helpers::rms (buffer), 0.0);
    ASSERT_EQ (countActiveVoices (*processor), 1);
    EXPECT_EQ (processor->synth.getVoice (0)->getCurrentlyPlayingNote(), 60);
}
