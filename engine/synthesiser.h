#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// JUCE's synthesiser with its voice-stealing rule done without the heap. JUCE 7 empties its
// candidate list with Array::clear, which frees the storage, so every steal allocates it again
// on the audio thread; this keeps the list on the stack and picks exactly the voice JUCE's rule
// picks.
class RadadUzadiSynthesiser final : public juce::Synthesiser
{
public:
    // Up to this many voices steal without the heap; beyond it JUCE's own rule is used.
    static constexpr int maxStealCandidates = 64;

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel, int midiNoteNumber) const override;
};
