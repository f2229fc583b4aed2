#include "engine/synthesiser.h"

#include <array>

// The rule of JUCE's Synthesiser::findVoiceToSteal: the voices that can play the sound,
// oldest first; the lowest and the highest note that is still held (key or pedal) are
// protected; then, in that order of preference, the oldest voice already playing the new
// note, the oldest released voice, the oldest voice without a key down and the oldest voice
// that is not protected; failing all, the highest protected note, then the lowest.
juce::SynthesiserVoice* RadadUzadiSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                                 int midiChannel, int midiNoteNumber) const
{
    if (voices.size() > maxStealCandidates)
        return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);

    std::array<juce::SynthesiserVoice*, maxStealCandidates> candidates;
    int numCandidates = 0;

    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        jassert (voice->isVoiceActive());

        // Oldest first, as JUCE's sort leaves them. Active voices never share a start time.
        auto slot = numCandidates++;

        while (slot > 0 && voice->wasStartedBefore (*candidates[(size_t) slot - 1]))
        {
            candidates[(size_t) slot] = candidates[(size_t) slot - 1];
            --slot;
        }

        candidates[(size_t) slot] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    // With a single held note, that note is the low one.
    if (top == low)
        top = nullptr;

    const auto begin = candidates.begin();
    const auto end = begin + numCandidates;

    for (auto it = begin; it != end; ++it)
        if ((*it)->getCurrentlyPlayingNote() == midiNoteNumber)
            return *it;

    for (auto it = begin; it != end; ++it)
        if (*it != low && *it != top && (*it)->isPlayingButReleased())
            return *it;

    for (auto it = begin; it != end; ++it)
        if (*it != low && *it != top && ! (*it)->isKeyDown())
            return *it;

    for (auto it = begin; it != end; ++it)
        if (*it != low && *it != top)
            return *it;

    // Only protected voices are left: the bass note is kept.
    if (top != nullptr)
        return top;

    return low;
}
