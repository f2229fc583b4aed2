/*
 * Pins down the parameter layout the engine hands to a host and the naming helpers behind it.
 * expectedRows lists all 50 parameters in host order, each with id, display name, kind, range and
 * default. The fixture builds a minimal processor whose value tree state registers that layout.
 * The tests compare each registered parameter with its row, then check the skew of the skewed
 * ranges, the normalised values a host reads and the text shown for values. The naming tests cover
 * the waveform names, the source and target names with their fallbacks outside the matrix, and the
 * route ids and defaults built from them.
 */
#include "engine/parameters.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The JUCE parameter class a row must be: choice, float or int.
enum class Kind { choice, floating, integer };

struct Row
{
    juce::String id;
    juce::String name;
    Kind kind;
    // start, end and interval are checked only for floats, and start and end only for ints.
    // defaultValue is in the parameter's own units, e.g. a choice index.
    float start, end, interval, defaultValue;
};

// Rows are pushed in host order: 12 oscillator rows, 4 filter rows, 8 envelope rows, 6 LFO rows,
// 16 modulation routes, then 3 delay rows and master gain, 50 in all.
std::vector<Row> expectedRows()
{
    std::vector<Row> rows;

    for (int i = 0; i < 3; ++i)
    {
        const juce::String p = "osc" + juce::String (i);
        rows.push_back ({ p + "_wave", "Waveform", Kind::choice, 0, 3, 1, 0 });
        // An interval of 0 gives a continuous level range with no snapping.
        rows.push_back ({ p + "_level", "Osc Level", Kind::floating, 0, 1, 0, 0.33f });
        rows.push_back ({ p + "_transpose", "Osc Transpose", Kind::integer, -48, 48, 1, 0 });
        rows.push_back ({ p + "_detune", "Osc Detune", Kind::integer, -100, 100, 1, 0 });
    }

    rows.push_back ({ "filter1_cutoff", "Filter Cutoff", Kind::floating, 20, 20000, 1, 20000 });
    rows.push_back ({ "filter1_q", "Filter Q", Kind::floating, 0.1f, 20, 0.01f, 0.1f });
    rows.push_back ({ "filter2_cutoff", "Filter Cutoff", Kind::floating, 20, 20000, 1, 20 });
    rows.push_back ({ "filter2_q", "Filter Q", Kind::floating, 0.1f, 20, 0.01f, 0.1f });

    for (auto p : { "adsr1", "adsr2" })
    {
        const auto upper = juce::String (p).toUpperCase();
        rows.push_back ({ juce::String (p) + "_attack", upper + " Attack", Kind::floating, 0.01f, 2, 0.01f, 0.1f });
        rows.push_back ({ juce::String (p) + "_decay", upper + " Decay", Kind::floating, 0.01f, 2, 0.01f, 0.1f });
        rows.push_back ({ juce::String (p) + "_sustain", upper + " Sustain", Kind::floating, 0, 1, 0.01f, 0.8f });
        rows.push_back ({ juce::String (p) + "_release", upper + " Release", Kind::floating, 0.01f, 2, 0.01f, 0.1f });
    }

    for (auto p : { "lfo0", "lfo1" })
    {
        const auto upper = juce::String (p).toUpperCase();
        rows.push_back ({ juce::String (p) + "_wave", upper + " Wave", Kind::choice, 0, 3, 1, 0 });
        rows.push_back ({ juce::String (p) + "_rate", upper + " Rate", Kind::floating, 0.1f, 10, 0.01f, 1 });
        rows.push_back ({ juce::String (p) + "_depth", upper + " Depth", Kind::floating, 0, 1, 0.01f, 0.5f });
    }

    const char* sources[] = { "ADSR1", "ADSR2", "LFO1", "LFO2" };
    const char* targets[] = { "Amp", "Cutoff LPF", "Cutoff HPF", "Osc Pitch" };

    // Sources and targets come in the same order as getModSourceName and getModTargetName. The
    // display name uses their indices, not their names, and only ADSR1 → Amp defaults to 1.
    for (int s = 0; s < 4; ++s)
        for (int t = 0; t < 4; ++t)
            rows.push_back ({ juce::String ("mod__") + sources[s] + "_" + targets[t],
                              "Mod Src" + juce::String (s) + " -> Tgt" + juce::String (t),
                              Kind::floating, 0, 1, 0.01f, (s == 0 && t == 0) ? 1.0f : 0.0f });

    rows.push_back ({ "delay_time", "Delay Time", Kind::floating, 1, 2000, 1, 500 });
    rows.push_back ({ "delay_feedback", "Delay Feedback", Kind::floating, 0, 0.95f, 0.001f, 0.35f });
    rows.push_back ({ "delay_mix", "Delay Mix", Kind::floating, 0, 1, 0.001f, 0 });
    rows.push_back ({ "master_gain", "Master Gain", Kind::floating, 0, 2, 0.001f, 1 });

    return rows;
}

// The layout handed to a processor, as a host sees it.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    // The smallest processor that can own a value tree state, with every override a no-op.
    // Building the state with *this registers each parameter from createParameterLayout on this
    // processor, so getParameters lists them as a host would see them.
    struct Host : juce::AudioProcessor
    {
        Host() : apvts (*this, nullptr, "PARAMS", createParameterLayout()) {}
        const juce::String getName() const override { return {}; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::AudioProcessorValueTreeState apvts;
    };

    // gtest builds a fresh fixture for each TEST_F, so a parameter changed in one test does not
    // carry into another.
    Host host;
};
} // namespace

TEST (Naming, WaveformTableAndChoices)
{
    ASSERT_EQ (waveformNames.size(), 4u);
    EXPECT_EQ (waveformNames.at (0), "Sine");
    EXPECT_EQ (waveformNames.at (3), "Saw");
    EXPECT_EQ (getWaveformChoices(), juce::StringArray ({ "Sine", "Triangle", "Square", "Saw" }));
}

// Any index outside 0–3, negative or large, falls back to "src" for sources and "tgt" for targets.
TEST (Naming, SourceAndTargetNamesFallBackOutsideTheMatrix)
{
    const std::vector<std::pair<int, const char*>> sources { { 0, "ADSR1" }, { 1, "ADSR2" }, { 2, "LFO1" }, { 3, "LFO2" },
                                                             { 4, "src" }, { -1, "src" }, { 1000, "src" } };
    for (const auto& [index, name] : sources)
        EXPECT_EQ (getModSourceName (index), name) << index;

    const std::vector<std::pair<int, const char*>> targets { { 0, "Amp" }, { 1, "Cutoff LPF" }, { 2, "Cutoff HPF" }, { 3, "Osc Pitch" },
                                                             { 4, "tgt" }, { -7, "tgt" } };
    for (const auto& [index, name] : targets)
        EXPECT_EQ (getModTargetName (index), name) << index;
}

// Route ids are mod__ + source name + _ + target name, with the fallback used for whichever index
// is out of range. For example, (1, 4) gives mod__ADSR2_tgt. Only (0, 0) defaults to 1.
TEST (Naming, RouteIdentifiersAndDefaults)
{
    struct Case { int source, target; const char* id; float defaultValue; };
    const std::vector<Case> cases {
        { 0, 0, "mod__ADSR1_Amp", 1.0f },
        { 0, 1, "mod__ADSR1_Cutoff LPF", 0.0f },
        { 1, 0, "mod__ADSR2_Amp", 0.0f },
        { 2, 3, "mod__LFO1_Osc Pitch", 0.0f },
        { 3, 3, "mod__LFO2_Osc Pitch", 0.0f },
        { 4, 4, "mod__src_tgt", 0.0f },
        { -1, 7, "mod__src_tgt", 0.0f },
        { 1, 4, "mod__ADSR2_tgt", 0.0f },
        { 5, 0, "mod__src_Amp", 0.0f },
        { -1, 0, "mod__src_Amp", 0.0f },
        { 0, 5, "mod__ADSR1_tgt", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.source) + ", " + juce::String (c.target));
        EXPECT_EQ (getModRouteParameterId (c.source, c.target), c.id);
        EXPECT_EQ (getModRouteDefault (c.source, c.target), c.defaultValue);
    }
}

TEST_F (ParameterLayoutTest, EveryParameterInHostOrder)
{
    const auto rows = expectedRows();
    const auto& params = host.getParameters();
    // Both counts are asserted first so the loop below can index rows and params up to 49.
    ASSERT_EQ (params.size(), 50);
    ASSERT_EQ (rows.size(), 50u);

    // Collecting the ids shows at the end that no two of the 50 parameters share one.
    std::set<juce::String> ids;

    for (int i = 0; i < 50; ++i)
    {
        const auto& row = rows[(size_t) i];
        SCOPED_TRACE (juce::String (i) + " " + row.id);

        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterIndex(), i);
        EXPECT_EQ (withId->paramID, row.id);
        EXPECT_EQ (withId->getVersionHint(), 0);
        // getName takes a maximum length; 100 is longer than every expected name.
        EXPECT_EQ (withId->getName (100), row.name);
        EXPECT_EQ (withId->getLabel(), "");
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        // The state returns the same object the host sees, so host and engine act on one
        // parameter.
        EXPECT_EQ (host.apvts.getParameter (row.id), withId);
        ids.insert (row.id);

        // The raw value the engine reads starts at the default, in the parameter's own units
        // (snapped to the interval by JUCE, hence within a few ulps).
        EXPECT_FLOAT_EQ (host.apvts.getRawParameterValue (row.id)->load(), row.defaultValue);

        switch (row.kind)
        {
            case Kind::choice:
            {
                auto* p = dynamic_cast<juce::AudioParameterChoice*> (withId);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->choices, getWaveformChoices());
                // A choice default of 0 is the index of the first waveform name.
                EXPECT_EQ (p->getIndex(), (int) row.defaultValue);
                break;
            }
            case Kind::integer:
            {
                auto* p = dynamic_cast<juce::AudioParameterInt*> (withId);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->getRange().getStart(), (int) row.start);
                EXPECT_EQ (p->getRange().getEnd(), (int) row.end);
                EXPECT_EQ (p->get(), (int) row.defaultValue);
                break;
            }
            case Kind::floating:
            {
                auto* p = dynamic_cast<juce::AudioParameterFloat*> (withId);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->range.start, row.start);
                EXPECT_EQ (p->range.end, row.end);
                EXPECT_EQ (p->range.interval, row.interval);
                EXPECT_FALSE (p->range.symmetricSkew);
                EXPECT_FLOAT_EQ (p->get(), row.defaultValue);
                break;
            }
        }
    }

    EXPECT_EQ (ids.size(), 50u);
}

// The expected skews match ln 0.5 / ln ((c − start) / (end − start)) for centre c. For cutoff,
// (632 − 20) / 19980 ≈ 0.0306 gives 0.1989; for delay time, (400 − 1) / 1999 ≈ 0.1996 gives
// 0.4301. 632 is about √(20 × 20000).
TEST_F (ParameterLayoutTest, SkewedRangesCentreOnTheirMidpoint)
{
    struct Case { const char* id; float skew; float centre; };
    const std::vector<Case> cases {
        { "filter1_cutoff", 0.19885139f, 632.0f },
        { "filter2_cutoff", 0.19885139f, 632.0f },
        { "delay_time", 0.43014124f, 400.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (host.apvts.getParameter (c.id));
        ASSERT_NE (p, nullptr);
        EXPECT_FLOAT_EQ (p->range.skew, c.skew);
        EXPECT_NEAR (p->convertFrom0to1 (0.5f), c.centre, 0.5f);
    }

    // Linear ranges keep a skew of 1.
    for (auto* id : { "osc0_level", "adsr1_attack", "delay_feedback", "mod__LFO2_Osc Pitch" })
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (host.apvts.getParameter (id));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->range.skew, 1.0f) << id;
    }
}

// A host value of 0.5 shows the skew at work: it reads 632 Hz and 400 ms on the skewed ranges, but
// 0.5 and 1.0 on the linear level and gain.
TEST_F (ParameterLayoutTest, NormalisedValuesHostsSee)
{
    struct Case { const char* id; float normalised; float value; };
    const std::vector<Case> atHalf {
        { "filter1_cutoff", 0.5f, 632.0f },
        { "delay_time", 0.5f, 400.0f },
        { "osc0_level", 0.5f, 0.5f },
        { "master_gain", 0.5f, 1.0f },
    };

    for (const auto& c : atHalf)
    {
        auto* p = host.apvts.getParameter (c.id);
        p->setValueNotifyingHost (c.normalised);
        // The tolerance becomes relative above 1: ±0.0632 at 632 Hz, and ±0.0001 at 0.5.
        EXPECT_NEAR (host.apvts.getRawParameterValue (c.id)->load(), c.value, 1.0e-4f * std::max (1.0f, c.value)) << c.id;
    }

    // Defaults as a host sees them, normalised: 20000 Hz is the top of its range (1) and 20 Hz the
    // bottom (0). Gain 1 in 0–2 is 0.5, and transpose 0 in −48–48 is 0.5.
    const std::vector<std::pair<const char*, float>> defaults {
        { "filter1_cutoff", 1.0f }, { "filter2_cutoff", 0.0f }, { "osc0_level", 0.33f }, { "osc2_level", 0.33f },
        { "mod__ADSR1_Amp", 1.0f }, { "mod__ADSR2_Amp", 0.0f }, { "master_gain", 0.5f }, { "osc1_transpose", 0.5f },
    };

    for (const auto& [id, normalised] : defaults)
        EXPECT_FLOAT_EQ (host.apvts.getParameter (id)->getDefaultValue(), normalised) << id;
}

// The number of decimals follows the interval: 1 gives none, 0.01 gives two and 0.001 gives three.
// Integers show as whole numbers and choices as their waveform name.
TEST_F (ParameterLayoutTest, ValueTextFollowsTheInterval)
{
    struct Case { const char* id; float value; const char* text; };
    const std::vector<Case> cases {
        { "filter1_cutoff", 632.0f, "632" },
        { "filter1_q", 0.5f, "0.50" },
        { "delay_feedback", 0.35f, "0.350" },
        { "osc0_transpose", -12.0f, "-12" },
        { "osc0_wave", 3.0f, "Saw" },
        { "lfo1_wave", 1.0f, "Triangle" },
    };

    for (const auto& c : cases)
    {
        auto* p = host.apvts.getParameter (c.id);
        // getText takes a normalised value, so the plain value is converted to 0–1 first.
        EXPECT_EQ (p->getText (p->convertTo0to1 (c.value), 100), c.text) << c.id;
    }
}
