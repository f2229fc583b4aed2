#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// Parameter identifiers are a section prefix joined to an underscored suffix ("adsr1" +
// "_attack"); they are the keys of the saved state and of every control binding, so they
// are composed only here.

// Modulation sources (matrix rows) and targets (matrix columns).
enum ModSource : int
{
    modSourceAdsr1 = 0,
    modSourceAdsr2 = 1,
    modSourceLfo1  = 2,
    modSourceLfo2  = 3
};

enum ModTarget : int
{
    modTargetAmp       = 0,
    modTargetCutoffLpf = 1,
    modTargetCutoffHpf = 2,
    modTargetOscPitch  = 3
};

constexpr int numModSources = 4;
constexpr int numModTargets = 4;
constexpr int numModRoutes  = numModSources * numModTargets;

// Waveform number to name; the number is the choice index of every waveform parameter.
extern const std::map<int, juce::String> waveformNames;

juce::StringArray getWaveformChoices();
juce::String getModSourceName (int source);
juce::String getModTargetName (int target);
juce::String getModRouteParameterId (int source, int target);
float getModRouteDefault (int source, int target);

// The 50 host parameters, in host index order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

void addOscillatorParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& prefix);
void addFilterParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& prefix, float defaultCutoff);
void addAdsrParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& prefix);
void addLfoParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& prefix);
void addModulationParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
void addDelayParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& prefix);
void addMasterParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& prefix);
