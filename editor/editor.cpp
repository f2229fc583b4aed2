#include "engine/processor.h"

// Stand-in until the editor window exists.
juce::AudioProcessorEditor* RadadUzadiAudioProcessor::createEditor() { return nullptr; }
bool RadadUzadiAudioProcessor::hasEditor() const { return false; }
