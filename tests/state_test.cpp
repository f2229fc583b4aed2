/*
 * Checks how the processor saves and restores its parameters. A saved block holds a 4-byte magic
 * value, a 4-byte little-endian text length, single-line UTF-8 XML and a closing zero byte.
 * Helpers take a snapshot of every ranged parameter by ID and move every parameter off its
 * default. They also build blocks with chosen header fields, so malformed input can be made on
 * purpose. Each test loads into a processor and compares snapshots, so a rejected load must leave
 * every value and the tree's root type as they were.
 */
#include "engine/processor.h"
#include "tests/test_helpers.h"

#include <gtest/gtest.h>

#include <map>

using testing_helpers::setParameter;

namespace
{
using Values = std::map<juce::String, float>;

Values allValues (RadadUzadiAudioProcessor& processor)
{
    Values values;

    // Only ranged parameters enter the map. Keying by paramID lets EXPECT_EQ compare two
    // processors entry by entry. Values are read through the tree in each parameter's own units,
    // not normalised.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = testing_helpers::rawValue (processor.apvts, ranged->paramID);

    return values;
}

// Moves every parameter away from its default, to a legal value of its own range.
void setEveryParameter (RadadUzadiAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Values here are normalised 0 to 1. Picking 0.8 for defaults below the middle and 0.3
        // otherwise always lands away from the default: a default of 0 becomes 0.8, and a default
        // of 0.5 becomes 0.3.
        const auto moved = ranged->getDefaultValue() < 0.5f ? 0.8f : 0.3f;
        ranged->setValueNotifyingHost (moved);
    }
}

juce::MemoryBlock save (RadadUzadiAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

constexpr juce::uint32 magicNumber = 0x21324356; // "VC2!" read as little-endian

// A block in the state format with the header fields given explicitly.
juce::MemoryBlock makeBlock (const juce::String& text, juce::uint32 magic, juce::uint32 length, bool terminator = true)
{
    const auto utf8 = text.toStdString();
    juce::MemoryOutputStream out;
    // writeInt stores little-endian, so magic and length take the byte order the saved blocks use.
    // The length is written as given, even when it disagrees with the text that follows.
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (utf8.data(), utf8.size());

    // Without the zero byte the text runs to the very end of the block, which the over-long length
    // test needs.
    if (terminator)
        out.writeByte (0);

    return out.getMemoryBlock();
}

// A well-formed block holding the text.
juce::MemoryBlock makeBlock (const juce::String& text, juce::uint32 magic = magicNumber)
{
    // The length counts UTF-8 bytes without the terminator, as in saved blocks, whose length is
    // their size minus 9.
    return makeBlock (text, magic, (juce::uint32) text.getNumBytesAsUTF8());
}

// The XML text of a processor's state with the root renamed.
juce::String stateText (RadadUzadiAudioProcessor& processor, const juce::String& rootTag)
{
    auto xml = processor.apvts.copyState().createXml();
    xml->setTagName (rootTag);
    // Single-line output gives the text the same shape as a saved block, which the layout test
    // checks has no newline.
    return xml->toString (juce::XmlElement::TextFormat().singleLine());
}

void load (RadadUzadiAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST (State, SavedBlockLayout)
{
    RadadUzadiAudioProcessor processor;
    const auto block = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // The 8 header bytes plus 1 terminator mean any block that carries text is longer than 9
    // bytes.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // For example, a 1,009-byte block must declare 1,000 text bytes, since the 4 magic, 4 length
    // and 1 terminator bytes are excluded.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    // One PARAM child per parameter; the unknown-entry test builds on this count of 50 when it
    // expects 51.
    EXPECT_EQ (xml->getNumChildElements(), 50);

    auto* entry = xml->getChildByAttribute ("id", "mod__LFO2_Osc Pitch");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getTagName(), "PARAM");
    // Values are stored in each parameter's own units, so a cutoff reads 20.0 rather than a 0-to-1
    // number.
    EXPECT_EQ (entry->getDoubleAttribute ("value"), 0.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "filter2_cutoff")->getDoubleAttribute ("value"), 20.0);
}

TEST (State, RestoresEveryParameterAndSavesTheSameBytesAgain)
{
    RadadUzadiAudioProcessor source;
    setEveryParameter (source);
    const auto first = save (source);

    RadadUzadiAudioProcessor restored;
    // Keeps the test meaningful: if the moved values equalled the defaults, a load that did
    // nothing would still pass.
    ASSERT_NE (allValues (restored), allValues (source));
    load (restored, first);

    EXPECT_EQ (allValues (restored), allValues (source));
    // Comparing bytes, not just values, shows a restore leaves nothing behind that changes the
    // next save.
    EXPECT_EQ (save (restored), first);
}

TEST (State, RootTagIsComparedWithoutCase)
{
    RadadUzadiAudioProcessor source;
    setEveryParameter (source);

    RadadUzadiAudioProcessor restored;
    // The lowercase root must be accepted and is adopted as the tree's type, as the next check
    // shows.
    load (restored, makeBlock (stateText (source, "params")));

    EXPECT_EQ (allValues (restored), allValues (source));
    EXPECT_EQ (restored.apvts.state.getType().toString(), "params");

    // The next saved block carries the tag as it was loaded, and still loads.
    const auto again = save (restored);
    // Decoding with JUCE's own binary-XML reader shows the saved block stays in the layout that
    // reader expects.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "params");

    RadadUzadiAudioProcessor third;
    load (third, again);
    EXPECT_EQ (allValues (third), allValues (source));

    // Parameters still reach the tree after the type changed.
    setParameter (restored.apvts, "master_gain", 0.5f);
    EXPECT_NEAR (testing_helpers::rawValue (restored.apvts, "master_gain"), 0.5f, 1.0e-6f);
}

TEST (State, BlocksThatFailAnyTestAreIgnored)
{
    RadadUzadiAudioProcessor defaults;
    // Every malformed case below is derived from this valid text, so each differs from a loadable
    // block in one point.
    const auto validText = stateText (defaults, "PARAMS");
    const auto validLength = (juce::uint32) validText.getNumBytesAsUTF8();

    struct Case { const char* name; juce::MemoryBlock block; };
    const auto valid = makeBlock (validText);

    // Seven bytes cut the header short, and eight leave no text. The length cases cover zero and
    // values with the top bit set. "Only the terminator" claims one byte that is just the zero.
    // The root cases show the tag must match in full, not as a prefix or an extension.
    const std::vector<Case> cases {
        { "empty", juce::MemoryBlock() },
        { "seven bytes of a valid block", juce::MemoryBlock (valid.getData(), 7) },
        { "eight bytes of a valid block", juce::MemoryBlock (valid.getData(), 8) },
        { "other magic", makeBlock (validText, 0x21334356) },
        { "magic in big-endian order", makeBlock (validText, 0x56433221) },
        { "length 0", makeBlock (validText, magicNumber, 0) },
        { "length with the top bit set", makeBlock (validText, magicNumber, 0x80000000u | validLength) },
        { "length -1", makeBlock (validText, magicNumber, 0xffffffffu) },
        { "not XML", makeBlock ("this is not xml <<<") },
        { "only the terminator", makeBlock ("", magicNumber, 1) },
        { "other root", makeBlock (stateText (defaults, "OTHER")) },
        { "longer root", makeBlock (stateText (defaults, "PARAMSX")) },
        { "shorter root", makeBlock (stateText (defaults, "PARAM")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RadadUzadiAudioProcessor processor;
        setEveryParameter (processor);
        const auto before = allValues (processor);

        load (processor, c.block);

        EXPECT_EQ (allValues (processor), before);
        // A rejected block must not rename the tree either.
        EXPECT_EQ (processor.apvts.state.getType().toString(), "PARAMS");
    }

    // No data at all, whatever size is claimed.
    RadadUzadiAudioProcessor processor;
    setEveryParameter (processor);
    const auto before = allValues (processor);
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (allValues (processor), before);
}

TEST (State, TextLengthBeyondTheBlockParsesTheTextPresent)
{
    RadadUzadiAudioProcessor source;
    setEveryParameter (source);
    const auto text = stateText (source, "PARAMS");

    // 0x7fffffff is the largest length without the top bit, and text length plus 100 is a moderate
    // overrun. Both must parse the text up to the block's end, unlike the top-bit lengths rejected
    // above.
    for (auto length : { 0x7fffffffu, (juce::uint32) text.getNumBytesAsUTF8() + 100 })
    {
        SCOPED_TRACE ((juce::int64) length);
        RadadUzadiAudioProcessor restored;
        load (restored, makeBlock (text, magicNumber, length, false));
        EXPECT_EQ (allValues (restored), allValues (source));
    }
}

TEST (State, MissingEntriesKeepTheirValuesAndUnknownEntriesAreKept)
{
    RadadUzadiAudioProcessor processor;
    setEveryParameter (processor);
    auto expected = allValues (processor);

    // osc1_transpose gets a new value, no_such_parameter names no parameter, and osc0_level
    // carries a value that is not a number.
    const juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<PARAMS><PARAM id=\"osc1_transpose\" value=\"-24\"/>"
                             "<PARAM id=\"no_such_parameter\" value=\"3\"/>"
                             "<PARAM id=\"osc0_level\" value=\"nan\"/></PARAMS>");
    load (processor, makeBlock (text));

    // An entry whose value is not a number counts as missing.
    expected["osc1_transpose"] = -24.0f;
    // Every other parameter keeps its moved value, osc0_level included.
    EXPECT_EQ (allValues (processor), expected);

    const auto again = save (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByAttribute ("id", "no_such_parameter"), nullptr);
    // 50 parameter entries plus the unknown one carried over from the load.
    EXPECT_EQ (xml->getNumChildElements(), 51);

    // A root without entries changes no parameter.
    load (processor, makeBlock ("<PARAMS/>"));
    EXPECT_EQ (allValues (processor), expected);
}

TEST (State, SavingBeforeAndAfterPrepareGivesTheSameBlock)
{
    RadadUzadiAudioProcessor processor;
    setEveryParameter (processor);
    const auto before = save (processor);

    // Preparing and rendering one block must leave the saved state byte for byte as it was.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (save (processor), before);
}
