#include "engine/processor.h"

// Stand-in until the voices and the delay exist.
RadadUzadiAudioProcessor::RadadUzadiAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", createParameterLayout())
{
}

RadadUzadiAudioProcessor::~RadadUzadiAudioProcessor() = default;

const juce::String RadadUzadiAudioProcessor::getName() const { return "Tamro"; }
void RadadUzadiAudioProcessor::prepareToPlay (double, int) {}
void RadadUzadiAudioProcessor::releaseResources() {}

void RadadUzadiAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

double RadadUzadiAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool RadadUzadiAudioProcessor::acceptsMidi() const { return true; }
bool RadadUzadiAudioProcessor::producesMidi() const { return false; }
int RadadUzadiAudioProcessor::getNumPrograms() { return 1; }
int RadadUzadiAudioProcessor::getCurrentProgram() { return 0; }
void RadadUzadiAudioProcessor::setCurrentProgram (int) {}
const juce::String RadadUzadiAudioProcessor::getProgramName (int) { return {}; }
void RadadUzadiAudioProcessor::changeProgramName (int, const juce::String&) {}
void RadadUzadiAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void RadadUzadiAudioProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RadadUzadiAudioProcessor();
}
