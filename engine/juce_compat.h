#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <limits>

// The engine and editor are written against JUCE 8's behaviour. Where JUCE 7 behaves
// differently, this header supplies the JUCE 8 form; with JUCE 8 it forwards to JUCE.
namespace tamro
{

#if JUCE_MAJOR_VERSION >= 8

using juce::approximatelyEqual;

template <typename FloatType>
using LinearSmoothedValue = juce::SmoothedValue<FloatType, juce::ValueSmoothingTypes::Linear>;

inline juce::Font plainFont (float height)
{
    return juce::Font (juce::FontOptions (height));
}

#else

// JUCE 8's default tolerance: an absolute one of the smallest normal value and a relative one
// of one epsilon, with non-finite values compared exactly.
template <typename Type>
constexpr bool approximatelyEqual (Type a, Type b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto diff = std::abs (a - b);
    return diff <= std::numeric_limits<Type>::min()
        || diff <= std::numeric_limits<Type>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// JUCE 8's linear SmoothedValue: JUCE 7 starts a new ramp for any target that is not exactly
// the current one, JUCE 8 ignores a target approximately equal to it.
template <typename FloatType>
class LinearSmoothedValue
{
public:
    LinearSmoothedValue() noexcept : LinearSmoothedValue ((FloatType) 0) {}

    explicit LinearSmoothedValue (FloatType initialValue) noexcept
        : currentValue (initialValue), target (initialValue)
    {
    }

    bool isSmoothing() const noexcept                { return countdown > 0; }
    FloatType getCurrentValue() const noexcept       { return currentValue; }
    FloatType getTargetValue() const noexcept        { return target; }
    int getStepsToTarget() const noexcept            { return stepsToTarget; }

    void setCurrentAndTargetValue (FloatType newValue) noexcept
    {
        target = currentValue = newValue;
        countdown = 0;
    }

    void reset (double sampleRate, double rampLengthInSeconds) noexcept
    {
        jassert (sampleRate > 0 && rampLengthInSeconds >= 0);
        reset ((int) std::floor (rampLengthInSeconds * sampleRate));
    }

    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setTargetValue (FloatType newValue) noexcept
    {
        if (approximatelyEqual (newValue, target))
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }

        target = newValue;
        countdown = stepsToTarget;
        step = (target - currentValue) / (FloatType) countdown;
    }

    FloatType getNextValue() noexcept
    {
        if (! isSmoothing())
            return target;

        --countdown;

        if (isSmoothing())
            currentValue += step;
        else
            currentValue = target;

        return currentValue;
    }

private:
    FloatType currentValue = 0, target = 0, step = 0;
    int countdown = 0, stepsToTarget = 0;
};

inline juce::Font plainFont (float height)
{
    return juce::Font (height, juce::Font::plain);
}

#endif

} // namespace tamro
