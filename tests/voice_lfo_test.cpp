/*
 * Google Test cases for VoiceLfo that work through its public fields and through prepare, setRate,
 * setSampleRate and fillBlock. makeLfo sets the waveform and depth before prepare. fill runs
 * fillBlock and copies the front of the values buffer. The tests check the default fields and the
 * value each waveform gives at known phases. They also check phase wrapping, when the increment is
 * recomputed and when it is kept, and that the buffer grows but never shrinks. Finally they check
 * that unknown waveforms are silent and that blocks longer than the buffer are handled.
 */
#include "engine/voice_lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Waveform indices as VoiceLfo::waveform takes them; other tests also pass values outside 0..3 to
// reach the unknown-waveform path.
constexpr int sine = 0, triangle = 1, square = 2, saw = 3;

// Waveform and depth are set before prepare. The rate stays at its default until the caller uses
// setRate.
VoiceLfo makeLfo (int waveform, float depth, double sampleRate = 44100.0, int blockSize = 512)
{
    VoiceLfo lfo;
    lfo.waveform = waveform;
    lfo.depth = depth;
    lfo.prepare (sampleRate, blockSize);
    return lfo;
}

// Returns the first n samples as a vector so whole blocks can be compared; callers keep n within
// the prepared block size.
std::vector<float> fill (VoiceLfo& lfo, int n)
{
    lfo.fillBlock (n);
    return { lfo.values.get(), lfo.values.get() + n };
}
} // namespace

TEST (VoiceLfoTest, NewLfoHoldsItsInitialValues)
{
    VoiceLfo lfo;
    EXPECT_EQ (lfo.sampleRate, 44100.0);
    EXPECT_EQ (lfo.rate, 5.0f);
    EXPECT_EQ (lfo.depth, 0.5f);
    EXPECT_EQ (lfo.waveform, 0);
    EXPECT_EQ (lfo.phase, 0.0f);
    EXPECT_EQ (lfo.increment, 0.0f);
    EXPECT_EQ (lfo.capacity, 0);
    EXPECT_EQ (lfo.blockSize, 0);
    EXPECT_EQ (lfo.values.get(), nullptr);
}

// prepare resets the phase to zero, so the first value is the waveform at phase 0 times depth:
// sine and triangle give 0, square gives +depth, saw gives -depth (for example, square at depth
// 0.25 gives 0.25).
TEST (VoiceLfoTest, FirstValueAfterPrepare)
{
    struct Case { int waveform; float expected; };
    const std::vector<Case> cases { { sine, 0.0f }, { triangle, 0.0f }, { square, 1.0f }, { saw, -1.0f } };

    for (const auto& c : cases)
    {
        for (float depth : { 0.5f, 1.0f, 0.25f })
        {
            SCOPED_TRACE (testing::Message() << "waveform " << c.waveform << " depth " << depth);
            auto lfo = makeLfo (c.waveform, depth, 48000.0);
            lfo.setRate (7.0f);
            fill (lfo, 300);
            // Makes sure the 300 samples really moved the phase, so the reset check below cannot
            // pass by accident.
            ASSERT_NE (lfo.phase, 0.0f);

            lfo.prepare (48000.0, 512);
            EXPECT_EQ (lfo.phase, 0.0f);
            EXPECT_EQ (fill (lfo, 1).front(), c.expected * depth);
        }
    }
}

TEST (VoiceLfoTest, QuarterCycleSteps)
{
    // 1 Hz at 4 Hz: a quarter cycle per sample, each value taken before the phase advances.
    struct Case { int waveform; std::vector<float> expected; };
    const std::vector<Case> cases {
        { sine,     { 0.0f, 1.0f, 0.0f, -1.0f } },
        { triangle, { 0.0f, 1.0f, 0.0f, -1.0f } },
        // sin of the single-precision pi is just below 0, so the square is already low there
        { square,   { 1.0f, 1.0f, -1.0f, -1.0f } },
        { saw,      { -1.0f, -0.5f, 0.0f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "waveform " << c.waveform);
        auto lfo = makeLfo (c.waveform, 1.0f, 4.0);
        lfo.setRate (1.0f);
        // At a 4 Hz sample rate and 1 Hz the step is exactly a quarter of twoPi, and the test
        // expects bit-equality.
        ASSERT_EQ (lfo.increment, VoiceLfo::twoPi / 4.0f);

        for (int cycle = 0; cycle < 3; ++cycle)
        {
            const auto values = fill (lfo, 4);

            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR (values[i], c.expected[i], 1.0e-6f) << "cycle " << cycle << " sample " << i;

            // Four quarter steps bring the phase back to about zero, so the same four values
            // repeat in all three cycles.
            EXPECT_LT (lfo.phase, 1.0e-6f);
        }
    }
}

// One second at 1 Hz is one full cycle. The extremes must come within 1e-3 of ±depth and never go
// past it.
TEST (VoiceLfoTest, EveryWaveformSpansPlusMinusDepth)
{
    for (int w : { sine, triangle, square, saw })
    {
        SCOPED_TRACE (testing::Message() << "waveform " << w);
        auto lfo = makeLfo (w, 0.8f, 44100.0, 44100);
        lfo.setRate (1.0f);
        const auto values = fill (lfo, 44100);

        // The starting values are the opposite extremes, so the first sample replaces both.
        float lo = 1.0f, hi = -1.0f;

        for (auto v : values)
        {
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }

        EXPECT_NEAR (lo, -0.8f, 1.0e-3f);
        EXPECT_NEAR (hi, 0.8f, 1.0e-3f);
        EXPECT_GE (lo, -0.8f);
        EXPECT_LE (hi, 0.8f);

        // A quarter cycle in: sine and triangle at the top, the square high, the saw at -depth/2.
        const float quarter = values[11025];

        // The saw at a quarter phase is -1 + 0.5 = -0.5, times depth 0.8 gives -0.4.
        EXPECT_NEAR (quarter, w == saw ? -0.4f : 0.8f, 1.0e-3f);
    }
}

// At 1000 samples per cycle the first peak is at sample 250. Rising gives i/250 (sample 100 gives
// 0.4); falling gives (500-i)/250 (sample 700 gives -0.8).
TEST (VoiceLfoTest, TriangleIsLinearBetweenItsPeaks)
{
    auto lfo = makeLfo (triangle, 1.0f, 1000.0, 1000);
    lfo.setRate (1.0f);
    const auto values = fill (lfo, 1000);

    // Rising through the first quarter, falling through the middle half.
    for (int i : { 50, 100, 200 })
        EXPECT_NEAR (values[(size_t) i], i / 250.0f, 2.0e-3f) << "sample " << i;

    for (int i : { 300, 500, 700 })
        EXPECT_NEAR (values[(size_t) i], (500 - i) / 250.0f, 2.0e-3f) << "sample " << i;
}

// Waveform 9 is included to show that depth 0 silences the unknown case too, across 20 blocks of
// 512.
TEST (VoiceLfoTest, ZeroDepthIsSilent)
{
    for (int w : { sine, triangle, square, saw, 9 })
    {
        SCOPED_TRACE (testing::Message() << "waveform " << w);
        auto lfo = makeLfo (w, 0.0f);
        lfo.setRate (3.0f);

        for (int block = 0; block < 20; ++block)
            for (auto v : fill (lfo, 512))
                ASSERT_EQ (v, 0.0f);
    }
}

TEST (VoiceLfoTest, OneHertzWrapsOncePerSecond)
{
    auto lfo = makeLfo (sine, 1.0f, 44100.0, 512);
    lfo.setRate (1.0f);
    // The step is single-precision twoPi over 44100.
    EXPECT_EQ (lfo.increment, 6.2831855f / 44100.0f);

    // The single-precision phase drifts a little, so the period is 44100 to within rounding.
    std::vector<int> wraps;
    float previous = lfo.phase;

    for (int i = 1; i <= 44100 * 4; ++i)
    {
        lfo.fillBlock (1);

        // A drop in phase marks a wrap. Right after it the phase is less than one step above zero.
        if (lfo.phase < previous)
        {
            wraps.push_back (i);
            EXPECT_LT (lfo.phase, lfo.increment);
        }

        EXPECT_GE (lfo.phase, 0.0f);
        EXPECT_LT (lfo.phase, VoiceLfo::twoPi);
        previous = lfo.phase;
    }

    // Four seconds must hold exactly four wraps, each about 44100 samples apart, within 50.
    ASSERT_EQ (wraps.size(), 4u);

    for (size_t i = 1; i < wraps.size(); ++i)
        EXPECT_NEAR (wraps[i] - wraps[i - 1], 44100, 50);

    EXPECT_NEAR (wraps.front(), 44100, 50);
}

// prepare at an unchanged sample rate leaves the increment alone, even one written directly that
// does not match the rate of 3.
TEST (VoiceLfoTest, PrepareWithTheSameSampleRateOnlyResetsThePhase)
{
    auto lfo = makeLfo (sine, 1.0f, 44100.0);
    lfo.increment = 0.125f;   // whatever it holds stays
    lfo.rate = 3.0f;
    fill (lfo, 10);

    lfo.prepare (44100.0, 256);
    EXPECT_EQ (lfo.increment, 0.125f);
    EXPECT_EQ (lfo.phase, 0.0f);
    EXPECT_EQ (lfo.sampleRate, 44100.0);
}

TEST (VoiceLfoTest, PrepareWithANewSampleRateRecomputesTheIncrement)
{
    struct Case { double sampleRate; float rate; };
    // The increment is rate*twoPi/sampleRate in float (2 Hz at 48000 gives 12.566371/48000).
    // 44100.5 checks that the double rate is narrowed to float.
    const std::vector<Case> cases { { 48000.0, 2.0f }, { 96000.0, 0.1f }, { 22050.0, 10.0f }, { 44100.5, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        VoiceLfo lfo;
        lfo.rate = c.rate;   // stored without an increment
        lfo.prepare (c.sampleRate, 64);

        EXPECT_EQ (lfo.sampleRate, c.sampleRate);
        EXPECT_EQ (lfo.increment, (c.rate * 6.2831855f) / (float) c.sampleRate);
        EXPECT_EQ (lfo.phase, 0.0f);
    }
}

// A non-positive sample rate is stored but does not change the increment, and setRate then only
// stores the rate. The next valid prepare builds the increment from that stored 9 Hz.
TEST (VoiceLfoTest, RateSetWithoutAPositiveSampleRateKeepsTheOldIncrement)
{
    for (double badRate : { 0.0, -44100.0 })
    {
        SCOPED_TRACE (badRate);
        auto lfo = makeLfo (sine, 1.0f, 48000.0);
        lfo.setRate (4.0f);
        const float before = lfo.increment;

        lfo.prepare (badRate, 64);
        EXPECT_EQ (lfo.sampleRate, badRate);
        EXPECT_EQ (lfo.increment, before);

        lfo.setRate (9.0f);
        EXPECT_EQ (lfo.rate, 9.0f);
        EXPECT_EQ (lfo.increment, before);

        // A usable rate again: computed from the rate stored meanwhile.
        lfo.prepare (32000.0, 64);
        EXPECT_EQ (lfo.increment, (9.0f * 6.2831855f) / 32000.0f);
    }
}

// For the saw the value is phase/pi - 1. The first sample after the changes uses the kept phase,
// and the next one uses the phase advanced by the new 48000 Hz step.
TEST (VoiceLfoTest, SampleRateAndRateChangesKeepThePhase)
{
    auto lfo = makeLfo (saw, 1.0f, 44100.0);
    lfo.setRate (2.0f);
    fill (lfo, 100);
    const float phase = lfo.phase;

    lfo.setRate (6.0f);
    EXPECT_EQ (lfo.phase, phase);
    EXPECT_EQ (lfo.increment, (6.0f * 6.2831855f) / 44100.0f);

    lfo.setSampleRate (48000.0);
    EXPECT_EQ (lfo.phase, phase);
    EXPECT_EQ (lfo.sampleRate, 48000.0);
    EXPECT_EQ (lfo.increment, (6.0f * 6.2831855f) / 48000.0f);

    // The new increment applies from the next sample on.
    const auto values = fill (lfo, 2);
    EXPECT_FLOAT_EQ (values[0], phase / 3.1415927f - 1.0f);
    EXPECT_FLOAT_EQ (values[1], (lfo.increment + phase) / 3.1415927f - 1.0f);

    // The same sample rate again changes nothing, even a deliberately stale increment.
    lfo.increment = 0.5f;
    lfo.setSampleRate (48000.0);
    EXPECT_EQ (lfo.increment, 0.5f);
}

// A smaller prepare keeps the same buffer and capacity. A larger one reallocates, and the new
// buffer is zeroed.
TEST (VoiceLfoTest, BufferGrowsButNeverShrinks)
{
    VoiceLfo lfo;
    lfo.prepare (44100.0, 512);
    EXPECT_EQ (lfo.capacity, 512);
    EXPECT_EQ (lfo.blockSize, 512);
    ASSERT_NE (lfo.values.get(), nullptr);

    const float* buffer = lfo.values.get();
    lfo.prepare (44100.0, 128);
    EXPECT_EQ (lfo.capacity, 512);
    EXPECT_EQ (lfo.blockSize, 128);
    EXPECT_EQ (lfo.values.get(), buffer);

    lfo.prepare (44100.0, 2048);
    EXPECT_EQ (lfo.capacity, 2048);
    EXPECT_EQ (lfo.blockSize, 2048);

    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (lfo.values[i], 0.0f);

    // The whole capacity is usable after a smaller prepare.
    lfo.depth = 1.0f;
    lfo.waveform = square;
    lfo.setRate (1.0f);
    lfo.prepare (44100.0, 64);
    // fillBlock may use the whole capacity, not only the last blockSize. At 1 Hz the square is
    // still in its high half at sample 2047, so the value is 1.
    lfo.fillBlock (2048);
    EXPECT_EQ (lfo.values[2047], 1.0f);
}

// A block size of zero or less leaves capacity 0 and stores blockSize as given, but the buffer is
// still allocated, so fillBlock(0) has a pointer to use.
TEST (VoiceLfoTest, NonPositiveBlockSizeStillGivesABuffer)
{
    for (int size : { 0, -5 })
    {
        SCOPED_TRACE (size);
        VoiceLfo lfo;
        lfo.prepare (44100.0, size);
        EXPECT_EQ (lfo.capacity, 0);
        EXPECT_EQ (lfo.blockSize, size);
        EXPECT_NE (lfo.values.get(), nullptr);
        lfo.fillBlock (0);

        lfo.prepare (44100.0, 32);
        EXPECT_EQ (lfo.capacity, 32);
    }
}

// Unknown waveforms write zeros but advance the phase exactly like sine. Switching back to sine
// then matches the reference sample for sample.
TEST (VoiceLfoTest, UnknownWaveformGivesZeroWhileThePhaseAdvances)
{
    for (int unknown : { -1, 4, 1000, std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (unknown);
        auto lfo = makeLfo (unknown, 1.0f);
        auto ref = makeLfo (sine, 1.0f);
        lfo.setRate (5.0f);
        ref.setRate (5.0f);

        for (auto v : fill (lfo, 500))
            ASSERT_EQ (v, 0.0f);

        fill (ref, 500);
        EXPECT_EQ (lfo.phase, ref.phase);

        lfo.waveform = sine;
        EXPECT_EQ (fill (lfo, 100), fill (ref, 100));
    }
}

// fillBlock(4) overwrites only the first four slots. Slots 4..15 keep the 1.0 values of the
// previous square block.
TEST (VoiceLfoTest, FillBlockWritesOnlyTheRequestedValues)
{
    auto lfo = makeLfo (square, 1.0f, 44100.0, 16);
    lfo.setRate (1.0f);
    fill (lfo, 16);

    lfo.depth = 0.0f;
    fill (lfo, 4);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (lfo.values[i], 0.0f);

    for (int i = 4; i < 16; ++i)
        EXPECT_EQ (lfo.values[i], 1.0f);
}

TEST (VoiceLfoTest, BlockLongerThanTheBufferStopsAtItsEnd)
{
    // Guard against a block longer than prepare promised: only the buffer is written.
    auto lfo = makeLfo (sine, 1.0f, 44100.0, 8);
    auto ref = makeLfo (sine, 1.0f, 44100.0, 8);
    lfo.setRate (5.0f);
    ref.setRate (5.0f);

    // The phase advances only for the 8 samples the buffer holds, so it ends equal to the
    // reference that filled exactly 8.
    lfo.fillBlock (100);
    ref.fillBlock (8);
    EXPECT_EQ (lfo.phase, ref.phase);
}
