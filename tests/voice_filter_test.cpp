/*
 * Checks the per-voice filter section. Its cutoff is baseCutoff scaled exponentially by a
 * per-sample modulation callback and kept between 20 Hz and 0.45 times the sample rate. Every
 * change of target moves it through a linear ramp of five milliseconds. The fixture sets
 * baseCutoff and resonance before prepare, which copies them into the filter and the smoother. It
 * then feeds the section one sample at a time, so the cutoff the filter used can be read after
 * every sample. Other tests drive whole buffers to check which channels and samples are touched
 * and how the filter responds.
 */
#include "engine/voice_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using FilterType = juce::dsp::StateVariableTPTFilterType;

juce::dsp::ProcessSpec monoSpec (double sampleRate)
{
    // Sample rate, a maximum block of 512 samples and one channel; the section filters only
    // channel 0.
    return { sampleRate, 512, 1 };
}

// A section processed one sample at a time, so the cutoff of every sample can be read back.
class VoiceFilterTest : public testing::Test
{
protected:
    void prepare (double sampleRate, float baseCutoff, FilterType type = FilterType::lowpass)
    {
        // Set before prepare, since prepare seeds the filter cutoff and the smoother's current and
        // target values from it.
        section.baseCutoff = baseCutoff;
        section.prepare (monoSpec (sampleRate), type);
    }

    // The cutoff the filter ran at for each of the next n samples.
    std::vector<float> run (int n, float input = 0.0f)
    {
        std::vector<float> cutoffs;

        for (int i = 0; i < n; ++i)
        {
            // Refilled each time because process writes the filtered sample back into the buffer.
            // Only the cutoff is read, so the input defaults to silence.
            oneSample.setSample (0, 0, input);
            section.process (oneSample, 1);
            cutoffs.push_back (section.filter.getCutoffFrequency());
        }

        return cutoffs;
    }

    float runOne() { return run (1).front(); }

    void setConstantModulation (float m)
    {
        // The value is captured by copy and the sample index is ignored, so every sample sees the
        // same modulation.
        section.cutoffMod = [m] (int) { return m; };
    }

    VoiceFilter section;
    juce::AudioBuffer<float> oneSample { 1, 1 };
};
} // namespace

TEST_F (VoiceFilterTest, NewSectionHoldsItsInitialValues)
{
    EXPECT_EQ (section.baseCutoff, 2000.0f);
    EXPECT_EQ (section.resonance, 0.1f);
    EXPECT_FALSE (section.cutoffMod);
    // The smoother sits at zero until prepare sets it to the base cutoff.
    EXPECT_EQ (section.cutoffSmoother.getCurrentValue(), 0.0f);
    EXPECT_EQ (section.cutoffSmoother.getTargetValue(), 0.0f);
    EXPECT_FALSE (section.cutoffSmoother.isSmoothing());
}

TEST_F (VoiceFilterTest, PrepareSetsUpFilterAndSmoother)
{
    struct Case { double sampleRate; int rampSteps; };
    // Ramp length is five milliseconds cut to whole samples: 44100 x 0.005 = 220.5 gives 220, and
    // 22050 x 0.005 = 110.25 gives 110.
    const std::vector<Case> cases { { 44100.0, 220 }, { 48000.0, 240 }, { 96000.0, 480 }, { 22050.0, 110 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        // Resonance set before prepare must reach the filter, as must the type passed to prepare.
        section.resonance = 3.5f;
        prepare (c.sampleRate, 1500.0f, FilterType::highpass);

        EXPECT_EQ (section.spec.sampleRate, c.sampleRate);
        EXPECT_EQ (section.spec.numChannels, 1u);
        EXPECT_EQ (section.filter.getType(), FilterType::highpass);
        EXPECT_EQ (section.filter.getCutoffFrequency(), 1500.0f);
        EXPECT_EQ (section.filter.getResonance(), 3.5f);
        EXPECT_EQ (section.cutoffSmoother.getStepsToTarget(), c.rampSteps);
        EXPECT_EQ (section.cutoffSmoother.getCurrentValue(), 1500.0f);
        EXPECT_EQ (section.cutoffSmoother.getTargetValue(), 1500.0f);
        EXPECT_FALSE (section.cutoffSmoother.isSmoothing());
    }
}

TEST_F (VoiceFilterTest, PrepareClearsTheFilterStateAndAnyRunningRamp)
{
    // A used section, prepared again, must answer an impulse exactly as a new one does.
    prepare (44100.0, 800.0f);
    // After 50 of 220 steps the ramp toward the modulated cutoff is still running, so the second
    // prepare has both state and a ramp to discard.
    setConstantModulation (0.3f);
    run (50, 1.0f);
    ASSERT_TRUE (section.cutoffSmoother.isSmoothing());

    // Cleared so both sections run unmodulated, as fresh never had a callback.
    section.cutoffMod = nullptr;
    prepare (44100.0, 800.0f);
    EXPECT_FALSE (section.cutoffSmoother.isSmoothing());

    VoiceFilter fresh;
    fresh.baseCutoff = 800.0f;
    fresh.prepare (monoSpec (44100.0), FilterType::lowpass);

    juce::AudioBuffer<float> a (1, 64), b (1, 64);
    a.clear();
    b.clear();
    a.setSample (0, 0, 1.0f);
    b.setSample (0, 0, 1.0f);
    section.process (a, 64);
    fresh.process (b, 64);

    // Exact equality, so any leftover filter memory or cutoff from the earlier run would show.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "sample " << i;
}

TEST_F (VoiceFilterTest, UnmodulatedCutoffIsLimitedToTheAudibleBand)
{
    // The limits come from 0.45 in single precision times the sample rate, rounded to float.
    struct Case { double sampleRate; float base; float expected; };
    // For example, 0.45f x 44100 = 19845 and 0.45f x 48000 = 21600 give the top; the bottom is 20
    // Hz at any rate.
    const std::vector<Case> cases {
        { 44100.0, 20000.0f, 19845.0f },
        { 44100.0, 19845.0f, 19845.0f },
        { 48000.0, 22000.0f, 21600.0f },
        { 44100.0, 0.0f, 20.0f },
        { 44100.0, 19.5f, 20.0f },
        { 44100.0, 20.0f, 20.0f },
        { 44100.0, 2000.0f, 2000.0f },
        { 48000.0, 632.0f, 632.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.base << " Hz at " << c.sampleRate);
        prepare (c.sampleRate, c.base);

        // A base outside the band is reached through the ramp from the base itself.
        const auto cutoffs = run (600);
        // 600 samples outlast the 220- or 240-step ramp, so the last cutoff is the clamped target;
        // a 20000 Hz base ends at 19845.
        EXPECT_EQ (cutoffs.back(), c.expected);
        EXPECT_EQ (section.cutoffSmoother.getTargetValue(), c.expected);

        if (c.base == c.expected)
        {
            for (auto v : cutoffs)
                ASSERT_EQ (v, c.expected);
        }
        else
        {
            // Outside the band the first sample is one ramp step from the base, so it has not yet
            // reached the limit.
            EXPECT_NE (cutoffs.front(), c.expected);
        }
    }
}

TEST_F (VoiceFilterTest, ExtremeModulationStaysWithinTheBand)
{
    struct Case { float modulation; float expected; };
    const std::vector<Case> cases {
        { 2.0f, 19845.0f },
        { 1.0e6f, 19845.0f },
        { std::numeric_limits<float>::infinity(), 19845.0f },
        { -2.0f, 20.0f },
        { -1.0e6f, 20.0f },
        { -std::numeric_limits<float>::infinity(), 20.0f },
        { std::numeric_limits<float>::quiet_NaN(), 19845.0f },   // never a NaN cutoff
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.modulation);

        for (float base : { 20.0f, 2000.0f, 19845.0f })
        {
            SCOPED_TRACE (base);
            prepare (44100.0, base);
            setConstantModulation (c.modulation);

            const auto cutoffs = run (300);

            for (auto v : cutoffs)
            {
                // Every sample, including those during the ramp, must lie in the band, whatever
                // the base.
                ASSERT_GE (v, 20.0f);
                ASSERT_LE (v, 19845.0f);
            }

            // Positive overflow and NaN end on the top limit, and negative overflow ends on the
            // bottom one.
            EXPECT_EQ (cutoffs.back(), c.expected);
        }
    }

    // +1 spans the whole band: 20 x 992.25 is exactly the upper limit.
    prepare (44100.0, 20.0f);
    setConstantModulation (1.0f);
    EXPECT_EQ (run (220).back(), 19845.0f);
}

TEST_F (VoiceFilterTest, ModulationMovesTheCutoffExponentially)
{
    // +0.5 raises by the square root of the ratio (992.25^0.5 = 31.5), -0.5 lowers by it.
    struct Case { float modulation; float base; };
    // 100 Hz at +0.5 becomes 100 x 31.5 = 3150 Hz, and 6300 Hz at -0.5 becomes 200 Hz. 992.25 is
    // 19845 / 20, the band's top over its bottom at 44100 Hz.
    const std::vector<Case> cases { { 0.5f, 100.0f }, { -0.5f, 6300.0f }, { 0.25f, 440.0f }, { -0.1f, 1000.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.modulation);
        prepare (44100.0, c.base);
        setConstantModulation (c.modulation);
        // Computed with the same float pow, so EXPECT_EQ can demand the exact value once the
        // 220-step ramp has finished.
        const float expected = std::pow (992.25f, c.modulation) * c.base;
        EXPECT_EQ (run (220).back(), expected);
    }

    prepare (44100.0, 100.0f);
    setConstantModulation (0.5f);
    // Checks the formula itself against a hand-worked value, with room for float rounding.
    EXPECT_NEAR (run (220).back(), 3150.0f, 0.01f);
}

TEST_F (VoiceFilterTest, NonZeroFirstModulationRampsOverFiveMilliseconds)
{
    struct Case { double sampleRate; int steps; };
    const std::vector<Case> cases { { 44100.0, 220 }, { 48000.0, 240 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        prepare (c.sampleRate, 1000.0f);
        setConstantModulation (0.2f);
        // The ratio is the band's top over 20 Hz at this rate, so at 44100 Hz the target is
        // 992.25^0.2 x 1000, about 3975 Hz.
        const float target = std::pow ((float) (c.sampleRate * (double) 0.45f) / 20.0f, 0.2f) * 1000.0f;

        const auto cutoffs = run (c.steps + 10);

        // The first sample is one step away from the base.
        EXPECT_NEAR (cutoffs.front(), 1000.0f + (target - 1000.0f) / (float) c.steps, 0.01f);

        // Strictly rising and still below target over the first steps - 1 samples, so the ramp
        // neither jumps nor overshoots.
        for (int i = 1; i < c.steps; ++i)
        {
            ASSERT_GT (cutoffs[(size_t) i], cutoffs[(size_t) i - 1]) << "sample " << i;
            ASSERT_LT (cutoffs[(size_t) i - 1], target) << "sample " << i;
        }

        // Index steps - 1 is the steps-th sample, where the ramp lands exactly on target and
        // stays.
        for (int i = c.steps - 1; i < (int) cutoffs.size(); ++i)
            ASSERT_EQ (cutoffs[(size_t) i], target) << "sample " << i;
    }
}

TEST_F (VoiceFilterTest, ZeroFirstModulationStartsOnTheBaseCutoff)
{
    // A missing callback and one that returns 0 must behave alike: no ramp at the start and every
    // sample at the base.
    for (bool installed : { false, true })
    {
        SCOPED_TRACE (installed);
        prepare (44100.0, 3210.0f);

        if (installed)
            setConstantModulation (0.0f);

        for (auto v : run (50))
            ASSERT_EQ (v, 3210.0f);

        EXPECT_FALSE (section.cutoffSmoother.isSmoothing());
    }
}

TEST_F (VoiceFilterTest, BaseCutoffChangeRampsInsteadOfJumping)
{
    prepare (44100.0, 2000.0f);
    run (300);

    section.baseCutoff = 5000.0f;
    const auto cutoffs = run (230);

    // A linear ramp over 220 samples: the first step is 2000 + 3000 / 220, about 2013.6 Hz, and
    // the 220th sample, index 219, reaches 5000.
    EXPECT_NEAR (cutoffs.front(), 2000.0f + 3000.0f / 220.0f, 0.01f);
    EXPECT_LT (cutoffs[218], 5000.0f);
    EXPECT_EQ (cutoffs[219], 5000.0f);
    EXPECT_EQ (cutoffs.back(), 5000.0f);
}

TEST_F (VoiceFilterTest, ChangingModulationRestartsTheRampFromWhereTheCutoffStands)
{
    prepare (44100.0, 1000.0f);
    setConstantModulation (0.3f);
    run (100);
    // After 100 of 220 steps the cutoff is part-way toward the +0.3 target.
    const float reached = section.cutoffSmoother.getCurrentValue();

    setConstantModulation (-0.3f);
    // About 126 Hz, since 992.25^-0.3 is roughly 0.126.
    const float target = std::pow (992.25f, -0.3f) * 1000.0f;
    const auto cutoffs = run (220);

    // The new ramp starts from the value reached, not from the base, and still takes 220 samples.
    EXPECT_NEAR (cutoffs.front(), reached + (target - reached) / 220.0f, 0.01f);
    EXPECT_LT (cutoffs[218], cutoffs[0]);
    EXPECT_EQ (cutoffs[219], target);
}

TEST_F (VoiceFilterTest, TargetWithinToleranceLeavesTheRampUntouched)
{
    // Two sections ramping from 2000 to 3000 Hz; one of them is given a base one float step
    // above 3000 halfway, which is approximately equal and must not restart its ramp.
    VoiceFilterTest::prepare (44100.0, 2000.0f);
    run (5);
    section.baseCutoff = 3000.0f;
    run (100);

    // The twin repeats the section's history exactly but never gets the one-step base change,
    // giving the reference ramp.
    VoiceFilter twin;
    twin.baseCutoff = 2000.0f;
    twin.prepare (monoSpec (44100.0), FilterType::lowpass);
    juce::AudioBuffer<float> buffer (1, 1);

    const auto stepTwin = [&]
    {
        // Cleared each time because the filter writes its output into the buffer.
        buffer.clear();
        twin.process (buffer, 1);
        return twin.filter.getCutoffFrequency();
    };

    for (int i = 0; i < 5; ++i)
        stepTwin();

    twin.baseCutoff = 3000.0f;

    for (int i = 0; i < 100; ++i)
        stepTwin();

    ASSERT_EQ (section.cutoffSmoother.getCurrentValue(), twin.cutoffSmoother.getCurrentValue());

    // nextafter gives the next float above 3000, the smallest possible change.
    section.baseCutoff = std::nextafter (3000.0f, 4000.0f);
    ASSERT_TRUE (tamro::approximatelyEqual (section.baseCutoff, 3000.0f));

    // Sample-by-sample equality shows the ramp kept its start, its step and its target.
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ (runOne(), stepTwin()) << "sample " << i;

    EXPECT_EQ (section.cutoffSmoother.getTargetValue(), 3000.0f);

    // A step clearly beyond the tolerance does restart the ramp.
    VoiceFilterTest::prepare (44100.0, 2000.0f);
    section.baseCutoff = 3000.0f;
    run (100);
    // Half a hertz lies outside the tolerance, so the target must follow the new base.
    section.baseCutoff = 3000.5f;
    run (1);
    EXPECT_EQ (section.cutoffSmoother.getTargetValue(), 3000.5f);
    EXPECT_TRUE (section.cutoffSmoother.isSmoothing());
}

TEST_F (VoiceFilterTest, ResonanceReachesTheFilterOnTheNextSample)
{
    prepare (44100.0, 1000.0f);
    run (3);
    EXPECT_EQ (section.filter.getResonance(), 0.1f);

    // Assignment alone does not touch the filter; the value is applied during the next processed
    // sample.
    section.resonance = 7.0f;
    EXPECT_EQ (section.filter.getResonance(), 0.1f);
    run (1);
    EXPECT_EQ (section.filter.getResonance(), 7.0f);
}

TEST_F (VoiceFilterTest, ModulationIsAskedForEverySampleIndexInOrder)
{
    prepare (44100.0, 1000.0f);
    std::vector<int> asked;
    section.cutoffMod = [&asked] (int i) { asked.push_back (i); return 0.0f; };

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    // 37 of the buffer's 64 samples, so the number of calls must follow the count passed, not the
    // buffer size.
    section.process (buffer, 37);

    ASSERT_EQ (asked.size(), 37u);

    for (int i = 0; i < 37; ++i)
        EXPECT_EQ (asked[(size_t) i], i);
}

TEST_F (VoiceFilterTest, FewerThanOneSampleDoesNothing)
{
    prepare (44100.0, 1000.0f);
    int calls = 0;
    section.cutoffMod = [&calls] (int) { ++calls; return 0.5f; };

    juce::AudioBuffer<float> buffer (1, 8);
    buffer.clear();
    buffer.setSample (0, 0, 0.25f);

    // Zero and negative counts must return before calling the callback, writing the buffer or
    // starting a ramp, even though the callback would ask for +0.5.
    for (int n : { 0, -1, -100 })
    {
        section.process (buffer, n);
        EXPECT_EQ (calls, 0);
        EXPECT_EQ (buffer.getSample (0, 0), 0.25f);
        EXPECT_FALSE (section.cutoffSmoother.isSmoothing());
    }
}

TEST_F (VoiceFilterTest, FiltersOnlyChannelZeroAndTheGivenSamples)
{
    prepare (44100.0, 500.0f);

    juce::AudioBuffer<float> buffer (2, 32);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 32; ++i)
            buffer.setSample (ch, i, 1.0f);

    // Only the first 16 samples of channel 0 are processed; channel 1 and the rest of channel 0
    // must keep their ones.
    section.process (buffer, 16);

    EXPECT_NE (buffer.getSample (0, 0), 1.0f);

    for (int i = 16; i < 32; ++i)
        EXPECT_EQ (buffer.getSample (0, i), 1.0f) << "sample " << i;

    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (buffer.getSample (1, i), 1.0f) << "sample " << i;
}

TEST_F (VoiceFilterTest, LowPassKeepsAndHighPassRemovesASteadyLevel)
{
    struct Case { FilterType type; float settled; };
    const std::vector<Case> cases { { FilterType::lowpass, 1.0f }, { FilterType::highpass, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        // About 1/sqrt(2), a flat response with no resonant peak at the cutoff.
        section.resonance = 0.7071f;
        prepare (44100.0, 1000.0f, c.type);

        juce::AudioBuffer<float> buffer (1, 4410);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 1.0f);

        // 4410 samples, 0.1 s at 44100 Hz, give the 1000 Hz filter time to settle on a constant
        // input of 1.
        section.process (buffer, buffer.getNumSamples());
        EXPECT_NEAR (buffer.getSample (0, buffer.getNumSamples() - 1), c.settled, 1.0e-4f);
    }

    // A 10 kHz tone through a 200 Hz low-pass comes out much weaker.
    section.resonance = 0.7071f;
    prepare (44100.0, 200.0f, FilterType::lowpass);
    juce::AudioBuffer<float> tone (1, 4410);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, std::sin (2.0f * 3.14159265f * 10000.0f * (float) i / 44100.0f));

    section.process (tone, tone.getNumSamples());
    // getMagnitude over samples 2000 to 4409 skips the start-up transient; 10 kHz is fifty times
    // the 200 Hz cutoff.
    EXPECT_LT (tone.getMagnitude (0, 2000, 2410), 0.01f);
}
