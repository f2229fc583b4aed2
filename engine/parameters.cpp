/*
 * Defines every plugin parameter: the waveform name table, helpers that name modulation routes,
 * and createParameterLayout, which adds each section's parameters under a prefix plus a fixed
 * suffix. The identifiers built here are the ones parameter_push.cpp resolves and the editor
 * attaches to, so a renamed prefix or suffix has to change in all three places.
 */
#include "engine/parameters.h"

// Keys are the waveform numbers the oscillators use; std::map keeps them in ascending order, so
// list position equals key.
const std::map<int, juce::String> waveformNames {
    { 0, "Sine" },
    { 1, "Triangle" },
    { 2, "Square" },
    { 3, "Saw" }
};

// With keys 0 to 3, choice index k is the name of key k, so a choice parameter's raw value is the
// waveform number.
juce::StringArray getWaveformChoices()
{
    juce::StringArray choices;

    for (const auto& entry : waveformNames)
        choices.add (entry.second);

    return choices;
}

juce::String getModSourceName (int source)
{
    switch (source)
    {
        case modSourceAdsr1: return "ADSR1";
        case modSourceAdsr2: return "ADSR2";
        case modSourceLfo1:  return "LFO1";
        case modSourceLfo2:  return "LFO2";
        // Unknown numbers give placeholder names instead of failing.
        default:             return "src";
    }
}

juce::String getModTargetName (int target)
{
    switch (target)
    {
        case modTargetAmp:       return "Amp";
        case modTargetCutoffLpf: return "Cutoff LPF";
        case modTargetCutoffHpf: return "Cutoff HPF";
        case modTargetOscPitch:  return "Osc Pitch";
        default:                 return "tgt";
    }
}

// For source modSourceLfo1 and target modTargetCutoffLpf the identifier is "mod__LFO1_Cutoff LPF",
// space included; the display name is built separately in addModulationParameters.
juce::String getModRouteParameterId (int source, int target)
{
    return "mod__" + getModSourceName (source) + "_" + getModTargetName (target);
}

float getModRouteDefault (int source, int target)
{
    // Only the ADSR1 to Amp route starts at full depth; every other route starts at 0.
    return (source == modSourceAdsr1 && target == modTargetAmp) ? 1.0f : 0.0f;
}

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
               juce::NormalisableRange<float> range, float defaultValue)
{
    // Every identifier carries parameter version 0.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name, range, defaultValue));
}

void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
               float start, float end, float interval, float defaultValue)
{
    // Skew 1 keeps the range linear; an interval of 0, as for oscillator level, leaves the value
    // continuous.
    addFloat (layout, id, name, juce::NormalisableRange<float> (start, end, interval, 1.0f), defaultValue);
}

void addInt (Layout& layout, const juce::String& id, const juce::String& name, int minValue, int maxValue, int defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 0 }, name, minValue, maxValue, defaultValue));
}

void addWaveform (Layout& layout, const juce::String& id, const juce::String& name)
{
    // Default choice index 0, which is Sine.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, getWaveformChoices(), 0));
}

juce::NormalisableRange<float> skewedRange (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> range (start, end, interval);
    // Puts centre at the control's midpoint: 632 Hz is close to the geometric mean of 20 and
    // 20000, sqrt (400000) ≈ 632.5.
    range.setSkewForCentre (centre);
    return range;
}
} // namespace

void addOscillatorParameters (Layout& layout, const juce::String& prefix)
{
    addWaveform (layout, prefix + "_wave", "Waveform");
    addFloat (layout, prefix + "_level", "Osc Level", 0.0f, 1.0f, 0.0f, 0.33f);
    addInt (layout, prefix + "_transpose", "Osc Transpose", -48, 48, 0);
    addInt (layout, prefix + "_detune", "Osc Detune", -100, 100, 0);
}

void addFilterParameters (Layout& layout, const juce::String& prefix, float defaultCutoff)
{
    // The default cutoff comes from the caller, so each filter can start at a different end of the
    // range.
    addFloat (layout, prefix + "_cutoff", "Filter Cutoff", skewedRange (20.0f, 20000.0f, 1.0f, 632.0f), defaultCutoff);
    addFloat (layout, prefix + "_q", "Filter Q", 0.1f, 20.0f, 0.01f, 0.1f);
}

void addAdsrParameters (Layout& layout, const juce::String& prefix)
{
    // Display names use the upper-cased prefix, so "adsr1" gives "ADSR1 Attack".
    const auto name = prefix.toUpperCase();
    addFloat (layout, prefix + "_attack", name + " Attack", 0.01f, 2.0f, 0.01f, 0.1f);
    addFloat (layout, prefix + "_decay", name + " Decay", 0.01f, 2.0f, 0.01f, 0.1f);
    addFloat (layout, prefix + "_sustain", name + " Sustain", 0.0f, 1.0f, 0.01f, 0.8f);
    addFloat (layout, prefix + "_release", name + " Release", 0.01f, 2.0f, 0.01f, 0.1f);
}

void addLfoParameters (Layout& layout, const juce::String& prefix)
{
    const auto name = prefix.toUpperCase();
    addWaveform (layout, prefix + "_wave", name + " Wave");
    addFloat (layout, prefix + "_rate", name + " Rate", 0.1f, 10.0f, 0.01f, 1.0f);
    addFloat (layout, prefix + "_depth", name + " Depth", 0.0f, 1.0f, 0.01f, 0.5f);
}

void addModulationParameters (Layout& layout)
{
    // Display names use the route numbers, as "Mod Src0 -> Tgt1", while identifiers use the source
    // and target names.
    for (int s = 0; s < numModSources; ++s)
        for (int t = 0; t < numModTargets; ++t)
            addFloat (layout, getModRouteParameterId (s, t),
                      "Mod Src" + juce::String (s) + " -> Tgt" + juce::String (t),
                      0.0f, 1.0f, 0.01f, getModRouteDefault (s, t));
}

void addDelayParameters (Layout& layout, const juce::String& prefix)
{
    // Time spans 1 to 2000 ms with 400 ms at mid-travel; feedback stops at 0.95, below the 0.99
    // that StereoDelay clamps to.
    addFloat (layout, prefix + "_time", "Delay Time", skewedRange (1.0f, 2000.0f, 1.0f, 400.0f), 500.0f);
    addFloat (layout, prefix + "_feedback", "Delay Feedback", 0.0f, 0.95f, 0.001f, 0.35f);
    addFloat (layout, prefix + "_mix", "Delay Mix", 0.0f, 1.0f, 0.001f, 0.0f);
}

void addMasterParameters (Layout& layout, const juce::String& prefix)
{
    addFloat (layout, prefix + "_gain", "Master Gain", 0.0f, 2.0f, 0.001f, 1.0f);
}

Layout createParameterLayout()
{
    Layout layout;

    // Oscillator and LFO prefixes count from 0, filter and envelope prefixes from 1.
    for (int i = 0; i < 3; ++i)
        addOscillatorParameters (layout, "osc" + juce::String (i));

    // filter1 starts at 20000 Hz and filter2 at 20 Hz, the two ends of the cutoff range.
    addFilterParameters (layout, "filter1", 20000.0f);
    addFilterParameters (layout, "filter2", 20.0f);
    addAdsrParameters (layout, "adsr1");
    addAdsrParameters (layout, "adsr2");

    for (int j = 0; j < 2; ++j)
        addLfoParameters (layout, "lfo" + juce::String (j));

    addModulationParameters (layout);
    addDelayParameters (layout, "delay");
    addMasterParameters (layout, "master");

    return layout;
}
