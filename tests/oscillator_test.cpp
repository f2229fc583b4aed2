#include "engine/oscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int sine = 0, triangle = 1, square = 2, saw = 3;

// An oscillator on the given waveform at a fresh start: phase 0, integrator 0.
PolyBLEPOsc makeOsc (int waveform, double sampleRate, double frequency)
{
    PolyBLEPOsc osc;
    osc.setWaveform (waveform);
    osc.setFrequency (frequency);
    osc.setSampleRate (sampleRate);
    return osc;
}

std::vector<float> render (PolyBLEPOsc& osc, int numSamples)
{
    std::vector<float> out;

    for (int i = 0; i < numSamples; ++i)
        out.push_back (osc.getNextSample());

    return out;
}

// The arithmetic the oscillator is meant to perform, written out independently: the BLEP in
// double, the square's sum and difference in float, the triangle's update in double, the saw
// in float, and the single wrap of the phase.
struct ReferenceOsc
{
    int waveform = 0;
    double sampleRate = 44100.0, frequency = 440.0, phase = 0.0, dt = 440.0 / 44100.0;
    float integrator = 0.0f;

    static float blep (double t, double inc)
    {
        if (t < inc)
        {
            const double u = t / inc;
            return (float) (((u + u) - u * u) - 1.0);
        }

        if (t > 1.0 - inc)
        {
            const double u = (t - 1.0) / inc;
            return (float) (((u * u + u) + u) + 1.0);
        }

        return 0.0f;
    }

    float next()
    {
        const double p = phase;
        float value = 0.0f;

        if (waveform == sine)
        {
            value = (float) std::sin (p * 6.283185307179586);
        }
        else if (waveform == square || waveform == triangle)
        {
            const float b = p < 0.5 ? 1.0f : -1.0f;
            const float first = blep (p, dt) + b;
            const float s = first - blep (std::fmod (p + 0.5, 1.0), dt);

            if (waveform == square)
            {
                value = s;
            }
            else
            {
                const double sum = (double) s * (dt + dt) + (double) integrator;
                integrator = (float) sum;
                value = std::min (1.0f, std::max (-1.0f, integrator));
            }
        }
        else if (waveform == saw)
        {
            const float t = (float) p;
            const float ramp = 2.0f * t - 1.0f;
            value = ramp - blep ((double) t, dt);
        }

        phase = dt + p;

        if (phase >= 1.0)
            phase -= 1.0;

        return value;
    }
};
} // namespace

TEST (PolyBLEPOscTest, NewOscillatorHoldsItsInitialValues)
{
    PolyBLEPOsc osc;
    EXPECT_EQ (osc.getWaveform(), 0);
    EXPECT_EQ (osc.getSampleRate(), 44100.0);
    EXPECT_EQ (osc.getFrequency(), 440.0);
    EXPECT_EQ (osc.getPhase(), 0.0);
    EXPECT_EQ (osc.getPhaseIncrement(), 440.0 / 44100.0);
    EXPECT_EQ (osc.getIntegrator(), 0.0f);
}

TEST (PolyBLEPOscTest, PolyBlepCorrectionAtChosenPhases)
{
    struct Case { double t, dt; float expected; };
    const std::vector<Case> cases {
        { 0.0,    0.25, -1.0f },   // start of the step
        { 0.125,  0.25, -0.25f },  // u = 0.5: 1 - 0.25 - 1
        { 0.875,  0.25,  0.25f },  // u = -0.5: 0.25 - 0.5 - 0.5 + 1
        { 0.25,   0.25,  0.0f },   // t == dt: the comparison is strict
        { 0.75,   0.25,  0.0f },   // t == 1 - dt: strict as well
        { 0.5,    0.25,  0.0f },
        { 0.9375, 0.1875, (float) (4.0 / 9.0) },   // u = -1/3
        { 0.125,  0.1875, (float) (-1.0 / 9.0) },  // u = 2/3
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "t " << c.t << " dt " << c.dt);
        EXPECT_EQ (PolyBLEPOsc::polyBlep (c.t, c.dt), c.expected);
    }

    // Rounded to float only at the end: the double result 1/3 becomes the nearest float.
    const double u = 1.0 / 3.0;
    EXPECT_EQ (PolyBLEPOsc::polyBlep (0.1 * u, 0.1), (float) (((u + u) - u * u) - 1.0));
}

TEST (PolyBLEPOscTest, FirstSampleAfterSetSampleRateIsZeroForEveryWaveform)
{
    for (int w : { sine, triangle, square, saw })
    {
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (testing::Message() << "waveform " << w << " rate " << rate);
            PolyBLEPOsc osc;
            osc.setWaveform (w);
            osc.setFrequency (1234.5);
            render (osc, 37);   // move away from the start first

            osc.setSampleRate (rate);
            EXPECT_EQ (osc.getPhase(), 0.0);
            EXPECT_EQ (osc.getIntegrator(), 0.0f);
            EXPECT_EQ (osc.getPhaseIncrement(), 1234.5 / rate);
            EXPECT_EQ (osc.getNextSample(), 0.0f);
            EXPECT_EQ (osc.getPhase(), 1234.5 / rate);
        }
    }
}

TEST (PolyBLEPOscTest, OneCycleOnAnEighthGrid)
{
    // 1 Hz at 8 Hz: the phase steps through k / 8 exactly, where the BLEP is active only at 0
    // and 0.5 (both comparisons strict), so the shapes are the naive ones.
    struct Case { int waveform; std::vector<float> expected; };
    const std::vector<Case> cases {
        { square,   { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, -1.0f, -1.0f, -1.0f } },
        { saw,      { 0.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.75f } },
        { triangle, { 0.0f, 0.25f, 0.5f, 0.75f, 0.75f, 0.5f, 0.25f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "waveform " << c.waveform);
        auto osc = makeOsc (c.waveform, 8.0, 1.0);

        for (int cycle = 0; cycle < 3; ++cycle)
            EXPECT_EQ (render (osc, 8), c.expected);
    }

    auto osc = makeOsc (sine, 8.0, 1.0);

    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (osc.getNextSample(), (float) std::sin ((k * 0.125) * 6.283185307179586));
    }
}

TEST (PolyBLEPOscTest, BandLimitedStepsBetweenGridPoints)
{
    // One step of 1/8 cycle, then a quarter cycle per sample: the phase visits 1/8, 3/8, 5/8,
    // 7/8, each half an increment from a jump, where the BLEP is -0.25 after and +0.25 before.
    struct Case { int waveform; std::vector<float> expected; };
    const std::vector<Case> cases {
        { square, { 0.75f, 0.75f, -0.75f, -0.75f } },
        { saw,    { -0.5f, -0.25f, 0.25f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "waveform " << c.waveform);
        auto osc = makeOsc (c.waveform, 16.0, 2.0);
        osc.getNextSample();
        osc.setFrequency (4.0);
        ASSERT_EQ (osc.getPhase(), 0.125);

        for (int cycle = 0; cycle < 3; ++cycle)
            EXPECT_EQ (render (osc, 4), c.expected);
    }
}

TEST (PolyBLEPOscTest, MatchesTheReferenceArithmeticUnderPitchModulation)
{
    // A wobbling frequency on every sample, as the voice's pitch modulation does; every
    // increment stays below 1, where the output must be bit-identical to the plain arithmetic.
    for (int w : { sine, triangle, square, saw })
    {
        for (double base : { 27.5, 440.0, 5000.0, 19000.0, 36000.0 })
        {
            SCOPED_TRACE (testing::Message() << "waveform " << w << " base " << base);
            auto osc = makeOsc (w, 44100.0, base);
            ReferenceOsc ref;
            ref.waveform = w;

            int mismatches = 0;

            for (int i = 0; i < 20000; ++i)
            {
                const double f = base * std::pow (2.0, 0.25 * std::sin (i * 0.01));
                osc.setFrequency (f);
                ref.dt = f / 44100.0;

                const float expected = ref.next();
                const float actual = osc.getNextSample();

                if (actual != expected || osc.getPhase() != ref.phase
                    || osc.getIntegrator() != ref.integrator)
                    ++mismatches;
            }

            EXPECT_EQ (mismatches, 0);
        }
    }
}

TEST (PolyBLEPOscTest, TriangleLiesBetweenZeroAndOne)
{
    auto osc = makeOsc (triangle, 44100.0, 440.0);
    const auto out = render (osc, 44100);
    const auto [lo, hi] = std::minmax_element (out.begin(), out.end());

    // Only the band-limiting overshoot goes below 0.
    EXPECT_LT (*lo, -0.004f);
    EXPECT_GT (*lo, -0.006f);
    EXPECT_GT (*hi, 0.98f);
    EXPECT_LT (*hi, 0.99f);

    // Near the top at mid-cycle, near the bottom at the end of a cycle.
    const int period = (int) std::lround (44100.0 / 440.0);
    EXPECT_GT (out[(size_t) (10 * period + period / 2)], 0.95f);
    EXPECT_LT (std::abs (out[(size_t) (10 * period)]), 0.05f);
}

TEST (PolyBLEPOscTest, TriangleOutputIsLimitedButTheIntegratorIsNot)
{
    // 1 Hz at 4 Hz: the square is 0, 1, 0, -1 and the integrator steps by s x 0.5.
    auto osc = makeOsc (triangle, 4.0, 1.0);
    EXPECT_EQ (render (osc, 4), (std::vector<float> { 0.0f, 0.5f, 0.5f, 0.0f }));

    // One cycle per sample: the phase stays on 0, the square there is 0.25 and the integrator
    // climbs by 0.5 a sample; the output stops at 1.
    auto whole = makeOsc (triangle, 44100.0, 44100.0);
    const std::vector<float> outputs { 0.5f, 1.0f, 1.0f, 1.0f };
    const std::vector<float> integrators { 0.5f, 1.0f, 1.5f, 2.0f };

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (whole.getNextSample(), outputs[i]);
        EXPECT_EQ (whole.getIntegrator(), integrators[i]);
    }
}

TEST (PolyBLEPOscTest, IntegratorChangesOnlyOnTheTriangle)
{
    auto osc = makeOsc (triangle, 44100.0, 440.0);
    render (osc, 25);
    const float held = osc.getIntegrator();
    ASSERT_NE (held, 0.0f);

    for (int w : { sine, square, saw, 7 })
    {
        osc.setWaveform (w);
        render (osc, 50);
        EXPECT_EQ (osc.getIntegrator(), held) << "waveform " << w;
    }

    // Back on the triangle the sum continues from the held value.
    osc.setWaveform (triangle);
    const double p = osc.getPhase();
    const double dt = osc.getPhaseIncrement();
    const float b = p < 0.5 ? 1.0f : -1.0f;
    const float s = (PolyBLEPOsc::polyBlep (p, dt) + b) - PolyBLEPOsc::polyBlep (std::fmod (p + 0.5, 1.0), dt);
    EXPECT_EQ (osc.getNextSample(), (float) ((double) s * (dt + dt) + (double) held));
}

TEST (PolyBLEPOscTest, SetFrequencyKeepsThePhase)
{
    auto osc = makeOsc (sine, 48000.0, 300.0);
    render (osc, 10);

    const double before = osc.getPhase();
    osc.setFrequency (1234.0);
    EXPECT_EQ (osc.getPhase(), before);
    EXPECT_EQ (osc.getFrequency(), 1234.0);
    EXPECT_EQ (osc.getPhaseIncrement(), 1234.0 / 48000.0);

    // Re-setting the same frequency every sample gives the same wave as setting it once.
    auto steady = makeOsc (saw, 48000.0, 300.0);
    auto reset = makeOsc (saw, 48000.0, 300.0);

    for (int i = 0; i < 1000; ++i)
    {
        reset.setFrequency (300.0);
        ASSERT_EQ (reset.getNextSample(), steady.getNextSample()) << "sample " << i;
    }

    // A frequency that changes every sample advances the phase by each sample's own increment.
    auto moving = makeOsc (sine, 48000.0, 100.0);
    double expected = 0.0;

    for (int i = 0; i < 2000; ++i)
    {
        const double f = 100.0 + 10.0 * i;
        moving.setFrequency (f);
        moving.getNextSample();
        expected = f / 48000.0 + expected;

        if (expected >= 1.0)
            expected -= 1.0;

        ASSERT_EQ (moving.getPhase(), expected) << "sample " << i;
    }
}

TEST (PolyBLEPOscTest, SetWaveformKeepsPhaseAndIntegrator)
{
    auto osc = makeOsc (triangle, 44100.0, 440.0);
    render (osc, 33);
    const double phase = osc.getPhase();
    const float integrator = osc.getIntegrator();

    osc.setWaveform (saw);
    EXPECT_EQ (osc.getWaveform(), saw);
    EXPECT_EQ (osc.getPhase(), phase);
    EXPECT_EQ (osc.getIntegrator(), integrator);
}

TEST (PolyBLEPOscTest, UnknownWaveformIsSilentWhileThePhaseAdvances)
{
    for (int unknown : { -1, 4, 100, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (testing::Message() << "waveform " << unknown);

        // The reference keeps running a real waveform; after switching back both must agree.
        auto osc = makeOsc (saw, 44100.0, 1000.0);
        auto ref = makeOsc (saw, 44100.0, 1000.0);
        render (osc, 10);
        render (ref, 10);

        osc.setWaveform (unknown);

        for (int i = 0; i < 100; ++i)
        {
            ref.getNextSample();
            ASSERT_EQ (osc.getNextSample(), 0.0f);
        }

        EXPECT_EQ (osc.getPhase(), ref.getPhase());

        osc.setWaveform (saw);
        EXPECT_EQ (render (osc, 100), render (ref, 100));
    }
}

TEST (PolyBLEPOscTest, PhaseReachingExactlyOneWrapsToZero)
{
    struct Case { double sampleRate, frequency; int samplesToOne; };
    const std::vector<Case> cases {
        { 4.0, 1.0, 4 },        // 0.25 steps
        { 2.0, 1.0, 2 },        // 0.5 steps
        { 44100.0, 11025.0, 4 },
        { 32.0, 1.0, 32 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz at " << c.sampleRate);
        auto osc = makeOsc (sine, c.sampleRate, c.frequency);

        for (int i = 0; i < c.samplesToOne - 1; ++i)
            osc.getNextSample();

        EXPECT_LT (osc.getPhase(), 1.0);
        osc.getNextSample();
        EXPECT_EQ (osc.getPhase(), 0.0);
    }

    // An increment of exactly one cycle keeps the phase on 0.
    auto whole = makeOsc (saw, 44100.0, 44100.0);

    for (int i = 0; i < 5; ++i)
    {
        whole.getNextSample();
        EXPECT_EQ (whole.getPhase(), 0.0);
    }
}

TEST (PolyBLEPOscTest, FrequenciesAtAndAboveTheSampleRateStayBounded)
{
    // One cycle per sample or more, and negative frequencies: the phase is reduced fully, so
    // it stays in [0, 1) and no waveform grows. The saw approaches 2 at huge increments (its
    // BLEP spans the whole cycle), the square's overlapping BLEPs reach 2 as well.
    const double rate = 44100.0;
    const std::vector<double> frequencies {
        rate, rate * 1.0001, rate * 1.5, rate * 2.37, rate * 10.0, rate * 1000.3,
        rate * 1.0e9, -440.0, -rate * 0.7, -rate * 3.3, -1.0e-30,
    };

    for (int w : { sine, triangle, square, saw })
    {
        for (double f : frequencies)
        {
            SCOPED_TRACE (testing::Message() << "waveform " << w << " frequency " << f);
            auto osc = makeOsc (w, rate, f);
            float peak = 0.0f;
            bool phaseInRange = true;

            for (int i = 0; i < 50000; ++i)
            {
                const float x = osc.getNextSample();
                ASSERT_TRUE (std::isfinite (x));
                peak = std::max (peak, std::abs (x));
                phaseInRange = phaseInRange && osc.getPhase() >= 0.0 && osc.getPhase() < 1.0;
            }

            EXPECT_TRUE (phaseInRange);
            EXPECT_LE (peak, 2.0f);

            if (w == sine || w == triangle)
            {
                EXPECT_LE (peak, 1.0f);
            }
        }
    }
}

TEST (PolyBLEPOscTest, PhaseReductionForLargeAndNegativeIncrements)
{
    struct Case { double sampleRate, frequency; std::vector<double> phases; };
    const std::vector<Case> cases {
        { 4.0, 9.0,  { 0.25, 0.5, 0.75, 0.0 } },    // 2.25 cycles per sample
        { 4.0, 4.0,  { 0.0, 0.0, 0.0 } },           // exactly one
        { 4.0, -1.0, { 0.75, 0.5, 0.25, 0.0 } },    // backwards
        { 4.0, -7.0, { 0.25, 0.5, 0.75, 0.0 } },    // -1.75 cycles per sample
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz at " << c.sampleRate);
        auto osc = makeOsc (square, c.sampleRate, c.frequency);

        for (double expected : c.phases)
        {
            osc.getNextSample();
            EXPECT_EQ (osc.getPhase(), expected);
        }
    }

    // A step just below 0 cannot round the reduced phase up to 1.
    auto tiny = makeOsc (saw, 44100.0, -1.0e-30);
    tiny.getNextSample();
    EXPECT_EQ (tiny.getPhase(), 0.0);

    // A non-finite frequency does not leave the phase stuck on NaN once it is finite again.
    auto broken = makeOsc (sine, 44100.0, std::numeric_limits<double>::infinity());
    broken.getNextSample();
    EXPECT_EQ (broken.getPhase(), 0.0);
    broken.setFrequency (440.0);
    broken.getNextSample();
    EXPECT_EQ (broken.getPhase(), 440.0 / 44100.0);
}
