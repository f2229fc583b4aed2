/*
 * Checks StereoDelay against exact sample values: sizing and resetting in prepare, parameter
 * limits and ramps, the feedback recursion held in the line, whole-sample and fractional reads,
 * the wrap of the write index and the mono path. Each test builds a delay with makeDelay, feeds
 * fixed impulses or seeded noise through run in blocks, then compares the output or the delay's
 * own members (delayLine, writeIndex, the smoothed values). Every expected length, lag and ramp
 * step is worked from the rate and block size set here.
 */
#include "engine/delay.h"
#include "tests/test_helpers.h"

#include <gtest/gtest.h>

namespace
{
// Every expected sample count below is worked from this rate, for example 250 ms giving a lag of
// 0.25 × 44100 = 11025 samples.
constexpr double rate = 44100.0;
// The block size prepare gets, which adds 512 slots to the line length checked in the first test.
constexpr int block = 512;

// Settings given before prepare take effect without a ramp.
StereoDelay makeDelay (float timeMs, float feedbackAmount, float mixAmount, int blockSize = block)
{
    StereoDelay delay;
    delay.setParameters (timeMs, feedbackAmount, mixAmount);
    delay.prepare (rate, blockSize);
    return delay;
}

// Runs the input through the delay in blocks, returning the output.
juce::AudioBuffer<float> run (StereoDelay& delay, const juce::AudioBuffer<float>& input, int blockSize = block)
{
    // The output starts as a copy of the input and is processed in place, so the caller's input is
    // never changed and can still be compared afterwards.
    juce::AudioBuffer<float> out (input);
    juce::AudioBuffer<float> part (out.getNumChannels(), blockSize);

    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        // The last block may be short: 30000 samples in blocks of 512 run as 58 full blocks and
        // one of 304.
        const auto n = juce::jmin (blockSize, out.getNumSamples() - start);
        // The view points into out's own channel data at offset start, so process writes straight
        // into the buffer that is returned.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        delay.process (view);
    }

    return out;
}

juce::AudioBuffer<float> impulse (int numSamples, int at = 0, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    buffer.clear();

    // Every channel gets the same impulse at the same index, so results from either channel can be
    // checked.
    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, at, 1.0f);

    return buffer;
}

juce::AudioBuffer<float> noise (int numSamples, int channels = 2)
{
    // A fixed seed makes every call return the same samples, so two delays fed by separate noise
    // calls can be compared sample for sample; values lie in [-1, 1).
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}
} // namespace

TEST (StereoDelay, PrepareSizesTheLineForFiveSecondsAndABlock)
{
    StereoDelay delay;
    // Defaults before prepare: no line, a 0.5 s time, feedback 0.5 and mix 0.
    EXPECT_EQ (delay.bufferLength, 0);
    EXPECT_EQ (delay.delaySeconds.getTargetValue(), 0.5);
    EXPECT_EQ (delay.feedback.getTargetValue(), 0.5f);
    EXPECT_EQ (delay.mix.getTargetValue(), 0.0f);

    // Before prepare there is no line: processing leaves the buffer as it is.
    auto untouched = noise (64);
    auto copy = untouched;
    delay.process (untouched);
    EXPECT_TRUE (testing_helpers::identical (untouched, copy));

    delay.prepare (rate, block);
    // Five seconds of samples plus one slot plus one block: 220500 + 1 + 512 = 221013.
    EXPECT_EQ (delay.bufferLength, 5 * 44100 + 1 + 512);
    EXPECT_EQ (delay.delayLine.getNumChannels(), 2);
    EXPECT_EQ (delay.delayLine.getNumSamples(), delay.bufferLength);
    EXPECT_EQ (delay.writeIndex, 0);
    // The time ramp spans 0.3 s, 0.3 × 44100 = 13230 steps; feedback and mix ramp over 0.02 s, 882
    // steps.
    EXPECT_EQ (delay.delaySeconds.getStepsToTarget(), 13230);
    EXPECT_EQ (delay.feedback.getStepsToTarget(), 882);
    EXPECT_EQ (delay.mix.getStepsToTarget(), 882);

    // With the defaults pushed after prepare the feedback glides from 0.5 to 0.35.
    delay.setParameters (500.0f, 0.35f, 0.0f);
    // Only values that differ from the current ones start a ramp: 500 ms equals the 0.5 s default
    // and mix stays 0, while feedback moves.
    EXPECT_FALSE (delay.delaySeconds.isSmoothing());
    EXPECT_TRUE (delay.feedback.isSmoothing());
    EXPECT_FALSE (delay.mix.isSmoothing());

    // A second prepare empties the line and ends every ramp.
    run (delay, noise (1000));
    // Running noise first puts non-zero samples in the line and moves writeIndex, so this prepare
    // has something to clear.
    delay.prepare (rate, block);
    EXPECT_EQ (delay.writeIndex, 0);
    EXPECT_FALSE (delay.feedback.isSmoothing());
    EXPECT_EQ (delay.feedback.getCurrentValue(), 0.35f);
    EXPECT_EQ (delay.delayLine.getMagnitude (0, delay.bufferLength), 0.0f);
    EXPECT_EQ (delay.allpassState[0], 0.0f);
}

TEST (StereoDelay, SettingsAreLimited)
{
    struct Case { float time, feedback, mix; double seconds; float feedbackTarget, mixTarget; };
    // Time is held to 0 to 5 s, feedback to 0 to 0.99 and mix to 0 to 1; in-range seconds are the
    // float product ms × 0.001f widened to double, so the exact comparison matches.
    const std::vector<Case> cases {
        { 500.0f,   0.35f,  0.0f,  (double) (500.0f * 0.001f), 0.35f, 0.0f },
        { 6000.0f,  1.5f,   2.0f,  5.0, 0.99f, 1.0f },
        { -10.0f,   -1.0f,  -0.5f, 0.0, 0.0f,  0.0f },
        { 5000.0f,  0.99f,  1.0f,  (double) (5000.0f * 0.001f), 0.99f, 1.0f },
        { 1.0f,     0.95f,  0.25f, (double) (1.0f * 0.001f), 0.95f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        StereoDelay delay;
        delay.prepare (rate, block);
        delay.setParameters (c.time, c.feedback, c.mix);
        EXPECT_EQ (delay.delaySeconds.getTargetValue(), c.seconds);
        EXPECT_EQ (delay.feedback.getTargetValue(), c.feedbackTarget);
        EXPECT_EQ (delay.mix.getTargetValue(), c.mixTarget);
    }
}

TEST (StereoDelay, MixZeroPassesTheInputWhileTheLineFills)
{
    auto delay = makeDelay (250.0f, 0.5f, 0.0f);
    const auto input = noise (30000);
    const auto out = run (delay, input);

    // At mix 0 the output is bit-identical to the input even while feedback builds up in the line.
    EXPECT_TRUE (testing_helpers::identical (out, input));

    // The line holds the input plus the delayed signal times the feedback.
    const int lag = 11025;
    // Checks in float that 250 ms is a whole number of samples, so the reads below involve no
    // fractional interpolation.
    ASSERT_EQ (44100.0f * (250.0f * 0.001f), (float) lag);

    for (int c = 0; c < 2; ++c)
    {
        // The line started at slot 0 and 30000 is below its length, so slot i holds sample i; in
        // the first lag samples nothing delayed is added yet.
        for (int i = 0; i < lag; ++i)
            ASSERT_EQ (delay.delayLine.getSample (c, i), input.getSample (c, i));

        for (int i = lag; i < 30000; ++i)
            ASSERT_EQ (delay.delayLine.getSample (c, i),
                       delay.delayLine.getSample (c, i - lag) * 0.5f + input.getSample (c, i));
    }
}

TEST (StereoDelay, WholeSampleDelaysReadTheStoredSampleExactly)
{
    struct Case { float timeMs; int lag; };
    const std::vector<Case> cases { { 2000.0f, 88200 }, { 250.0f, 11025 }, { 1000.0f, 44100 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.timeMs);
        // Each time must be a whole number of samples so the echo is read straight from a single
        // slot.
        ASSERT_EQ (44100.0f * (c.timeMs * 0.001f), (float) c.lag);
        auto delay = makeDelay (c.timeMs, 0.0f, 1.0f);
        const auto out = run (delay, impulse (c.lag + 200, 5));

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                // Mix 1 still passes the dry impulse at sample 5; with feedback 0 the only other
                // non-zero sample is the single echo lag samples later.
                const auto expected = (i == 5 || i == 5 + c.lag) ? 1.0f : 0.0f;
                ASSERT_EQ (out.getSample (ch, i), expected) << i;
            }
        }
    }
}

TEST (StereoDelay, FeedbackRepeatsTheEcho)
{
    auto delay = makeDelay (250.0f, 0.5f, 1.0f);
    const auto out = run (delay, impulse (50000));

    // With feedback 0.5 each repeat halves: 1, 0.5, 0.25, 0.125 at multiples of 11025 samples, and
    // the sample just after the fourth echo is silent.
    EXPECT_EQ (out.getSample (0, 11025), 1.0f);
    EXPECT_EQ (out.getSample (0, 22050), 0.5f);
    EXPECT_EQ (out.getSample (0, 33075), 0.25f);
    EXPECT_EQ (out.getSample (1, 44100), 0.125f);
    EXPECT_EQ (out.getSample (1, 44101), 0.0f);
}

TEST (StereoDelay, ZeroTimeReadsTheSlotAboutToBeOverwritten)
{
    auto delay = makeDelay (0.0f, 0.0f, 1.0f);
    // With a zero time each read lands on the slot written one full line length earlier, so the
    // echo comes bufferLength samples after the impulse.
    const auto length = delay.bufferLength;
    const auto out = run (delay, impulse (length + 10, 3));

    EXPECT_EQ (out.getSample (0, 3), 1.0f);          // the line was still empty
    EXPECT_EQ (out.getSample (0, 3 + length), 1.0f); // written one line length earlier
    EXPECT_EQ (out.getSample (1, 4 + length), 0.0f);
}

TEST (StereoDelay, FractionalDelaysFollowTheAllpassRecursion)
{
    // 1 ms at 44100 Hz is 44.1 samples: the impulse lies between two slots.
    auto delay = makeDelay (1.0f, 0.0f, 1.0f);
    const int at = 100;
    const auto out = run (delay, impulse (400, at));

    // r is the read position for sample at + 44 with the line starting at slot 0: 144 − 44.1 ≈
    // 99.9, giving frac ≈ 0.9 and a ≈ 0.9 / 1.1 ≈ 0.82.
    const auto r = (float) (at + 44) - 44100.0f * (1.0f * 0.001f);
    const auto frac = r - (float) (int) r;
    const auto a = frac / (2.0f - frac);
    ASSERT_GT (frac, 0.85f);
    ASSERT_LT (frac, 0.95f);

    // First sample whose newer slot holds the impulse, then the older one, then the ringing.
    const int n = at + 44;
    EXPECT_EQ (out.getSample (0, n - 1), 0.0f);
    // The expected values fit y = a · newer + older − a · previous output: a at n, then 1 − a²
    // once the impulse is in the older slot, then a factor of −a per sample.
    EXPECT_EQ (out.getSample (0, n), a);
    EXPECT_NEAR (out.getSample (0, n + 1), 1.0f - a * a, 1.0e-5f);
    EXPECT_NEAR (out.getSample (0, n + 2), -a * (1.0f - a * a), 1.0e-5f);
    EXPECT_NEAR (out.getSample (1, n + 3), a * a * (1.0f - a * a), 1.0e-5f);

    // Not the coefficient (1 - frac) / (1 + frac).
    EXPECT_GT (std::abs (out.getSample (0, n) - (1.0f - frac) / (1.0f + frac)), 0.5f);
}

TEST (StereoDelay, TimeChangeGlidesOverPointThreeSeconds)
{
    auto delay = makeDelay (500.0f, 0.0f, 1.0f);
    // Set after prepare, the change from 0.5 s to 1 s ramps over 13230 samples.
    delay.setParameters (1000.0f, 0.0f, 1.0f);

    juce::AudioBuffer<float> silence (2, 6615);
    silence.clear();
    run (delay, silence);
    EXPECT_TRUE (delay.delaySeconds.isSmoothing());
    // 6615 samples is half the ramp, so a linear ramp sits halfway, at 0.75 s.
    EXPECT_NEAR (delay.delaySeconds.getCurrentValue(), 0.75, 1.0e-9);

    juce::AudioBuffer<float> rest (2, 6614);
    rest.clear();
    run (delay, rest);
    // 6615 + 6614 = 13229 samples: one step still remains.
    EXPECT_TRUE (delay.delaySeconds.isSmoothing());

    juce::AudioBuffer<float> last (2, 1);
    last.clear();
    run (delay, last);
    // The 13230th sample ends the ramp exactly on the target.
    EXPECT_FALSE (delay.delaySeconds.isSmoothing());
    EXPECT_EQ (delay.delaySeconds.getCurrentValue(), 1.0);
}

TEST (StereoDelay, MonoBufferUsesChannelZeroOnly)
{
    // 13.3 ms is 586.53 samples, a fractional delay, so the interpolating read and its state are
    // exercised too.
    auto mono = makeDelay (13.3f, 0.5f, 0.5f);
    auto stereo = makeDelay (13.3f, 0.5f, 0.5f);
    const auto input = noise (3000);

    juce::AudioBuffer<float> monoInput (1, 3000);
    monoInput.copyFrom (0, 0, input, 0, 0, 3000);

    const auto monoOut = run (mono, monoInput);
    const auto stereoOut = run (stereo, input);

    // A one-channel buffer never writes channel 1 of the line.
    EXPECT_EQ (mono.delayLine.getMagnitude (1, 0, mono.bufferLength), 0.0f);
    EXPECT_GT (mono.delayLine.getMagnitude (0, 0, mono.bufferLength), 0.0f);

    // Channel 0 comes out the same whether or not a second channel is present.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i));
}

TEST (StereoDelay, WriteIndexWrapsToZero)
{
    auto delay = makeDelay (500.0f, 0.35f, 0.5f);
    // bufferLength − 1 samples of silence leave writeIndex on the last slot.
    juce::AudioBuffer<float> silence (2, delay.bufferLength - 1);
    silence.clear();
    run (delay, silence, 4096);
    EXPECT_EQ (delay.writeIndex, delay.bufferLength - 1);

    juce::AudioBuffer<float> one (2, 1);
    one.clear();
    delay.process (one);
    // One more sample wraps writeIndex back to 0 instead of letting it reach bufferLength.
    EXPECT_EQ (delay.writeIndex, 0);
}

TEST (StereoDelay, ReadPositionRoundingToTheLineLengthReadsSlotZero)
{
    // A delay this short puts the read position a few thousandths below 0; adding the length
    // rounds it to the length itself in single precision.
    const auto timeMs = 1.0e-4f;
    auto delay = makeDelay (timeMs, 0.0f, 1.0f);
    // delaySeconds holds (double) (ms × 0.001f), as the limits test shows; narrowing it back to
    // float gives the offset in single precision.
    const auto d = (float) (double) (timeMs * 0.001f);
    const auto length = (float) delay.bufferLength;
    // 0.00441 samples below 221013 is less than half the float spacing of 1/64 at that size, so
    // the sum rounds to exactly the length.
    ASSERT_EQ (0.0f - 44100.0f * d + length, length);

    delay.delayLine.setSample (0, 0, 0.25f);
    delay.delayLine.setSample (1, 0, -0.5f);
    // A distinct value in the last slot, the neighbour of slot 0 across the wrap, so a result of
    // 0.25 shows slot 0 alone was read.
    delay.delayLine.setSample (0, delay.bufferLength - 1, 0.75f);

    juce::AudioBuffer<float> one (2, 1);
    one.clear();
    delay.process (one);

    // The input is silent, so the output is only the value read from slot 0 of each channel.
    EXPECT_EQ (one.getSample (0, 0), 0.25f);
    EXPECT_EQ (one.getSample (1, 0), -0.5f);
}
