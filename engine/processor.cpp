#include "engine/processor.h"
#include "engine/state_block.h"

#include <cmath>

namespace
{
// Room for the MIDI of one section without reallocating on the audio thread.
constexpr size_t sectionMidiBytes = 8192;
} // namespace

RadadUzadiAudioProcessor::RadadUzadiAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", createParameterLayout()),
      masterGain (apvts.getRawParameterValue ("master" + juce::String ("_gain")))
{
    jassert (masterGain != nullptr);

    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new RadadUzadiVoice());

    synth.addSound (new RadadUzadiSound());
}

RadadUzadiAudioProcessor::~RadadUzadiAudioProcessor() = default;

bool RadadUzadiAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The delay line holds two channels, so the output is at most stereo.
    for (const auto& input : layouts.inputBuses)
        if (! input.isDisabled())
            return false;

    if (layouts.outputBuses.size() != 1)
        return false;

    const auto& output = layouts.getMainOutputChannelSet();

    return output.isDisabled()
        || output == juce::AudioChannelSet::mono()
        || output == juce::AudioChannelSet::stereo();
}

const juce::String RadadUzadiAudioProcessor::getName() const
{
    return "Tamro";
}

void RadadUzadiAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    // A changed rate stops every sounding note at once. JUCE 8's synthesiser ignores a rate
    // approximately equal to its own, JUCE 7's only the identical one: this keeps JUCE 8's test.
    if (! tamro::approximatelyEqual (sampleRate, synth.getSampleRate()))
        synth.setCurrentPlaybackSampleRate (sampleRate);

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<RadadUzadiVoice*> (synth.getVoice (i)))
            voice->prepare (sampleRate, preparedBlockSize);

    masterDelay.prepare (sampleRate, preparedBlockSize);
    sectionMidi.ensureSize (sectionMidiBytes);

    updateVoicesFromParameters();
}

void RadadUzadiAudioProcessor::releaseResources()
{
}

void RadadUzadiAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    buffer.clear();

    // Before the first prepareToPlay nothing has storage: the block stays silent.
    if (preparedBlockSize <= 0)
        return;

    if (numSamples <= 0)
    {
        // Nothing to render, but the block's notes still count. The on-screen keyboard's notes
        // wait for the next block, which has sample positions to give them.
        for (const auto metadata : midiMessages)
            keyboardState.processNextMidiEvent (metadata.getMessage());

        if (! midiMessages.isEmpty())
            synth.renderNextBlock (buffer, midiMessages, 0, 0);

        return;
    }

    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);

    if (numSamples <= preparedBlockSize)
    {
        renderSection (buffer, midiMessages);
        return;
    }

    // A block longer than announced is rendered in sections of the announced size, exactly
    // as a host delivering those sections would have it rendered.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        const auto isLast = start + length >= numSamples;

        sectionMidi.clear();
        sectionMidi.addEvents (midiMessages, start, isLast ? -1 : length, -start);

        juce::AudioBuffer<float> section (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        renderSection (section, sectionMidi);
    }
}

void RadadUzadiAudioProcessor::renderSection (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages)
{
    updateVoicesFromParameters();
    synth.renderNextBlock (buffer, midiMessages, 0, buffer.getNumSamples());
    masterDelay.process (buffer);

    // Not ramped: a change reaches the output at the next block.
    buffer.applyGain (masterGain->load());
}

void RadadUzadiAudioProcessor::updateVoicesFromParameters()
{
    pushParameters (engineParameters, synth, masterDelay);
}

double RadadUzadiAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool RadadUzadiAudioProcessor::acceptsMidi() const { return true; }
bool RadadUzadiAudioProcessor::producesMidi() const { return false; }

int RadadUzadiAudioProcessor::getNumPrograms() { return 1; }
int RadadUzadiAudioProcessor::getCurrentProgram() { return 0; }
void RadadUzadiAudioProcessor::setCurrentProgram (int) {}
const juce::String RadadUzadiAudioProcessor::getProgramName (int) { return {}; }
void RadadUzadiAudioProcessor::changeProgramName (int, const juce::String&) {}

void RadadUzadiAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void RadadUzadiAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    // JUCE's getXmlFromBinary, less the text its XML parser cannot be trusted with.
    const auto xml = readStateBlockXml (data, sizeInBytes);

    // XmlElement::hasTagName asserts on a match that differs only in case, which this accepts.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The parameter tree's names for an entry and its two properties.
    const juce::Identifier entryType ("PARAM"), idProperty ("id"), valueProperty ("value");

    auto loaded = juce::ValueTree::fromXml (*xml);

    // An entry whose value is not a number would set its parameter to NaN: it is dropped.
    for (int i = loaded.getNumChildren(); --i >= 0;)
    {
        const auto entry = loaded.getChild (i);

        if (entry.hasProperty (valueProperty) && std::isnan ((float) entry.getProperty (valueProperty)))
            loaded.removeChild (i, nullptr);
    }

    // The tree resets a parameter without an entry to its default; it keeps its value instead.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            if (! loaded.getChildWithProperty (idProperty, ranged->paramID).isValid())
            {
                juce::ValueTree entry (entryType);
                entry.setProperty (idProperty, ranged->paramID, nullptr);
                entry.setProperty (valueProperty, apvts.getRawParameterValue (ranged->paramID)->load(), nullptr);
                loaded.appendChild (entry, nullptr);
            }
        }
    }

    apvts.replaceState (loaded);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RadadUzadiAudioProcessor();
}
