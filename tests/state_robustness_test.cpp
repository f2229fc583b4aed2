// The state loader under malformed input: nothing may crash, a rejected block must change no
// parameter, and an accepted one must leave every parameter inside its range.

#include "engine/processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace
{
using Bytes = std::vector<char>;

// The header's first word in every block built here, unless a case passes another value.
constexpr std::uint32_t magic = 0x21324356;

// Writes magicValue then length as 32-bit words, least significant byte first, then the text and,
// unless terminator is false, one zero byte; length is never checked against the text, so a case
// can claim any length, e.g. 5 becomes the bytes 05 00 00 00.
Bytes makeBlock (std::uint32_t magicValue, std::uint32_t length, const std::string& text, bool terminator = true)
{
    std::string raw;

    for (auto value : { magicValue, length })
        for (int byte = 0; byte < 4; ++byte)
            raw += (char) ((value >> (8 * byte)) & 0xff);

    raw += text;

    if (terminator)
        raw += '\0';

    return Bytes (raw.begin(), raw.end());
}

// The header length counts the text only, not the zero byte appended after it.
Bytes makeBlock (const std::string& text)
{
    return makeBlock (magic, (std::uint32_t) text.size(), text);
}

// Root name and children are inserted unescaped, so callers can build malformed or odd documents
// on purpose.
std::string paramsXml (const std::string& root, const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + ">" + children + "</" + root + ">";
}

// Id and value go in verbatim, with no escaping of quotes or bytes.
std::string paramEntry (const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// Keeps the order of getParameters, so parameters[i] lines up with rawValues()[i] in the failure
// messages.
std::vector<juce::RangedAudioParameter*> parametersOf (RadadUzadiAudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;

    for (auto* parameter : processor.getParameters())
        result.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));

    return result;
}

class StateRobustness : public ::testing::Test
{
protected:
    // Also called inside tests to bring the processor back to the same values, since the fixed
    // seed yields the same draws every time.
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 256);

        // Away from the defaults, so that a block that silently reset anything would show.
        std::mt19937 random (3);
        // Normalised values stay between 0.05 and 0.95, so a clamp to either end of a range would
        // also show as a change.
        std::uniform_real_distribution<float> unit (0.05f, 0.95f);

        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (unit (random));

        processor.getStateInformation (validState);
        // Skips the 8-byte header and drops the final byte, which relies on the processor writing
        // the same header, text and zero byte layout that makeBlock builds.
        validText = std::string (static_cast<const char*> (validState.getData()) + 8, validState.getSize() - 9);
    }

    std::vector<float> rawValues()
    {
        std::vector<float> values;

        for (auto* parameter : parametersOf (processor))
            values.push_back (processor.apvts.getRawParameterValue (parameter->getParameterID())->load());

        return values;
    }

    void load (const Bytes& bytes)
    {
        processor.setStateInformation (bytes.data(), (int) bytes.size());
    }

    // Each value is compared bit for bit, so a value that became another float or a NaN fails; the
    // state tree's type must stay the same too.
    void expectRejected (const Bytes& bytes)
    {
        const auto before = rawValues();
        const auto type = processor.apvts.state.getType();

        load (bytes);

        const auto after = rawValues();
        const auto parameters = parametersOf (processor);

        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ (std::memcmp (&before[i], &after[i], sizeof (float)), 0)
                << parameters[i]->getParameterID() << ": " << before[i] << " became " << after[i];

        EXPECT_EQ (processor.apvts.state.getType(), type);
    }

    // Checks the denormalised value against the range's start and end and the normalised value
    // against [0, 1], each for finiteness as well.
    void expectEveryParameterInRange()
    {
        for (auto* parameter : parametersOf (processor))
        {
            const auto id = parameter->getParameterID();
            const auto value = processor.apvts.getRawParameterValue (id)->load();
            const auto& range = parameter->getNormalisableRange();

            EXPECT_TRUE (std::isfinite (value)) << id;
            EXPECT_GE (value, range.start) << id;
            EXPECT_LE (value, range.end) << id;

            const auto normalised = parameter->getValue();
            EXPECT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f) << id << ": " << normalised;
        }
    }

    // Whatever was loaded must render, and to finite samples.
    void expectFiniteRender()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // The note starts at sample 0 of the first block only; the MIDI buffer is cleared after
        // that block, so the next three get no new events.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

        for (int b = 0; b < 4; ++b)
        {
            processor.processBlock (buffer, midi);
            midi.clear();

            // ASSERT stops at the first non-finite sample on either channel.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << b << ", sample " << i;
        }
    }

    RadadUzadiAudioProcessor processor;
    juce::MemoryBlock validState;
    std::string validText;
};

// make receives the processor's own valid text, so a case can damage a real state instead of
// building one from scratch.
struct BlockCase
{
    const char* name;
    std::function<Bytes (const std::string& validText)> make;
};
} // namespace

TEST_F (StateRobustness, MalformedBlocksAreRejectedAndChangeNothing)
{
    const std::vector<BlockCase> cases {
        { "empty", [] (auto&) { return Bytes(); } },
        { "one byte", [] (auto&) { return Bytes { 'V' }; } },
        { "magic only", [] (auto&) { return Bytes { 'V', 'C', '2', '!' }; } },
        { "header only", [] (auto& t) { auto b = makeBlock (magic, (std::uint32_t) t.size(), t); b.resize (8); return b; } },
        { "wrong magic", [] (auto& t) { return makeBlock (0x3f324356, (std::uint32_t) t.size(), t); } },
        { "magic byte-swapped", [] (auto& t) { return makeBlock (0x56433221, (std::uint32_t) t.size(), t); } },
        { "length 0", [] (auto& t) { return makeBlock (magic, 0, t); } },
        { "length -1", [] (auto& t) { return makeBlock (magic, 0xffffffffu, t); } },
        { "length with top bit set", [] (auto& t) { return makeBlock (magic, 0x80000000u | (std::uint32_t) t.size(), t); } },
        { "length most negative", [] (auto& t) { return makeBlock (magic, 0x80000000u, t); } },
        { "text not XML", [] (auto&) { return makeBlock ("hello, this is not a state"); } },
        { "declaration only", [] (auto&) { return makeBlock ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"); } },
        { "binary noise", [] (auto&)
            {
                // 600 bytes from a fixed seed, so the same noise is tried every run; the header
                // length matches it.
                std::mt19937 random (11);
                std::string noise (600, ' ');

                for (auto& c : noise)
                    c = (char) (random() & 0xff);

                return makeBlock (noise);
            } },
        { "unclosed root", [] (auto&) { return makeBlock ("<PARAMS>" + paramEntry ("osc0_level", "0.5")); } },
        { "unclosed attribute", [] (auto&) { return makeBlock ("<PARAMS><PARAM id=\"osc0_level\" value=\"0.5/></PARAMS>"); } },
        { "other root", [] (auto& t) { auto x = t; x.replace (x.find ("<PARAMS>"), 8, "<FOO>   "); return makeBlock (x); } },
        { "root with a longer name", [] (auto&) { return makeBlock (paramsXml ("PARAMSX", paramEntry ("osc0_level", "0.5"))); } },
        { "entry tag as root", [] (auto&) { return makeBlock (paramEntry ("osc0_level", "0.5")); } },
        { "zero byte inside the text", [] (auto& t) { auto x = t; x[x.size() / 2] = '\0'; return makeBlock (x); } },
        { "zero byte at the start of the text", [] (auto& t) { auto x = t; x[0] = '\0'; return makeBlock (x); } },
        // JUCE's strings overrun their buffers on malformed UTF-8, its parser loops for ever on a processing instruction followed by text inside an
        // element, and it expands a document type's entities without limit; none of it occurs
        // in a block this processor writes.
        { "malformed UTF-8", [] (auto&) { return makeBlock (paramsXml ("PARAMS", paramEntry ("osc0_\xff\xfe_level", "0.5") + paramEntry ("osc1_level", "\xc3\x28"))); } },
        { "lone continuation byte", [] (auto& t) { auto x = t; x.insert (x.find ("<PARAM "), "\x80"); return makeBlock (x); } },
        { "overlong encoding", [] (auto& t) { auto x = t; x.insert (x.find ("<PARAM "), "\xc0\xbc"); return makeBlock (x); } },
        { "lead byte beyond four bytes", [] (auto& t) { auto x = t; x.insert (x.find ("<PARAM "), "\xf8\x88\x80\x80\x80"); return makeBlock (x); } },
        { "encoded surrogate", [] (auto& t) { auto x = t; x.insert (x.find ("<PARAM "), "\xed\xa0\x80"); return makeBlock (x); } },
        { "sequence cut by the end of the data", [] (auto& t) { return makeBlock (magic, (std::uint32_t) t.size() + 1, t + "\xf0", false); } },
        { "processing instruction before text", [] (auto&) { return makeBlock (paramsXml ("PARAMS", "<?pi x?>text" + paramEntry ("osc0_level", "0.5"))); } },
        { "processing instruction inside an entry", [] (auto&) { return makeBlock (paramsXml ("PARAMS", "<PARAM id=\"osc0_level\" value=\"0.5\"><?a?>b</PARAM>")); } },
        { "second declaration", [] (auto& t) { auto x = t; x.insert (x.find ("<PARAM "), "<?xml version=\"1.0\"?>"); return makeBlock (x); } },
        { "declaration without its end", [] (auto&) { return makeBlock ("<?xml version=\"1.0\" <PARAMS/>"); } },
        { "external document type", [] (auto&) { return makeBlock ("<!DOCTYPE PARAMS SYSTEM \"/etc/passwd\"><PARAMS>" + paramEntry ("osc0_level", "0.4") + "</PARAMS>"); } },
        { "entities that multiply", [] (auto&)
            {
                // Each entity from b to k is ten references to the one before it, so with a at 10
                // characters, b expands to 100 and k to 10^11 characters.
                std::string dtd = "<!DOCTYPE PARAMS [<!ENTITY a \"0123456789\">";

                for (char c = 'b'; c <= 'k'; ++c)
                {
                    dtd += "<!ENTITY " + std::string (1, c) + " \"";

                    for (int i = 0; i < 10; ++i)
                        dtd += "&" + std::string (1, (char) (c - 1)) + ";";

                    dtd += "\">";
                }

                return makeBlock (dtd + "]><PARAMS>" + paramEntry ("osc0_level", "&k;") + "</PARAMS>");
            } },
        { "elements nested far too deep", [] (auto&)
            {
                // 200000 nested elements, far more than a saved state contains, placed ahead of an
                // otherwise valid entry.
                std::string deep;

                for (int i = 0; i < 200000; ++i)
                    deep += "<a>";

                for (int i = 0; i < 200000; ++i)
                    deep += "</a>";

                return makeBlock (paramsXml ("PARAMS", deep + paramEntry ("osc0_level", "0.5")));
            } },
        { "elements nested deeper than any state", [] (auto&)
            {
                // The attribute values hold '>' and '/>' inside quotes, which the parser must read
                // as text, not as the end of a tag.
                std::string deep;

                for (int i = 0; i < 40; ++i)
                    deep += "<a x='>' y=\"/>\">";

                for (int i = 0; i < 40; ++i)
                    deep += "</a>";

                return makeBlock (paramsXml ("PARAMS", deep + paramEntry ("osc0_level", "0.5")));
            } },
        { "lower-case document type", [] (auto&) { return makeBlock ("<!doctype PARAMS><PARAMS>" + paramEntry ("osc0_level", "0.4") + "</PARAMS>"); } },
    };

    // A rejected block changes nothing, so the cases run one after another without calling SetUp;
    // each must also leave the engine rendering finite samples.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectRejected (c.make (validText));
        expectFiniteRender();
    }
}

// A block cut short, as a damaged file would be, whether its header still claims the full
// length or was written for the shorter text. JUCE's parser takes a text that ends right after
// the root's name as an empty root, so that one cut is accepted (and must leave every
// parameter in range); it also takes any "</" as the closing tag, so cuts inside the closing
// tag are not tried. Every other cut is rejected.
TEST_F (StateRobustness, TruncatedBlocksAreRejected)
{
    const auto closingTag = validText.rfind ("</PARAMS>");
    // Index just past "<PARAMS", the one cut that ends right after the root's name.
    const auto rootEnd = validText.find ("<PARAMS") + 7;
    ASSERT_NE (closingTag, std::string::npos);

    // Every cut up to 64 bytes, then every 13th: 62, 63, 64, 77, 90 and so on.
    for (size_t cut = 0; cut < closingTag; cut += (cut < 64 ? 1 : 13))
    {
        SCOPED_TRACE (cut);
        const auto part = validText.substr (0, cut);

        // Two blocks per cut: one whose header still claims the full length and that has no zero
        // byte, and one whose header and zero byte fit the shorter text.
        for (const auto& block : { makeBlock (magic, (std::uint32_t) validText.size(), part, false), makeBlock (part) })
        {
            if (cut == rootEnd)
            {
                load (block);
                expectEveryParameterInRange();
                // The accepted block may have changed parameters, so SetUp restores the values
                // that the later expectRejected calls compare against.
                SetUp();
            }
            else
            {
                expectRejected (block);
            }
        }
    }

    // The raw bytes of a good block cut at every length up to its header and a little beyond.
    const auto* raw = static_cast<const char*> (validState.getData());

    // Lengths 0 to 39: every partial header, the full 8-byte header alone, and the header followed
    // by up to 31 bytes of text.
    for (size_t size = 0; size < 40; ++size)
        expectRejected (Bytes (raw, raw + size));
}

// Blocks that pass the loader's tests but carry odd content. They may change parameters, but
// only to values inside their ranges, and the engine must render afterwards.
TEST_F (StateRobustness, AcceptedOddBlocksLeaveEveryParameterInRange)
{
    const std::vector<BlockCase> cases {
        { "length far beyond the data", [] (auto& t) { return makeBlock (magic, 0x7fffffffu, t); } },
        { "length one beyond the data", [] (auto& t) { return makeBlock (magic, (std::uint32_t) t.size() + 1, t); } },
        { "no terminator", [] (auto& t) { return makeBlock (magic, (std::uint32_t) t.size(), t, false); } },
        { "lower-case root", [] (auto& t) { auto x = t; x.replace (x.find ("<PARAMS>"), 8, "<params>"); return makeBlock (x); } },
        { "empty root", [] (auto&) { return makeBlock ("<PARAMS/>"); } },
        { "no declaration", [] (auto&) { return makeBlock (paramsXml ("PARAMS", paramEntry ("osc0_level", "0.25"))); } },
        { "foreign ids", [] (auto&)
            {
                return makeBlock (paramsXml ("PARAMS", paramEntry ("osc3_wave", "2") + paramEntry ("OSC0_LEVEL", "1")
                                                       + paramEntry ("", "1") + paramEntry ("mod__src_tgt", "1")
                                                       + "<FOO id=\"osc0_level\" value=\"0.9\"/><PARAM value=\"1\"/>"));
            } },
        { "entry without a value", [] (auto&) { return makeBlock (paramsXml ("PARAMS", "<PARAM id=\"filter1_cutoff\"/>")); } },
        { "duplicate entries", [] (auto&) { return makeBlock (paramsXml ("PARAMS", paramEntry ("osc0_level", "0.2") + paramEntry ("osc0_level", "7"))); } },
        { "nested junk", [] (auto&)
            {
                std::string deep;

                for (int i = 0; i < 20; ++i)
                    deep += "<a x=\"1\">";

                for (int i = 0; i < 20; ++i)
                    deep += "</a>";

                return makeBlock (paramsXml ("PARAMS", "<!-- note --><![CDATA[<PARAM id=\"x\"/>]]>" + deep
                                                       + "<PARAM id=\"osc1_level\" value=\"0.7\"><PARAM id=\"osc2_level\" value=\"0.1\"/></PARAM>"));
            } },
        { "entities", [] (auto&) { return makeBlock (paramsXml ("PARAMS", paramEntry ("osc0_level", "&#48;.5") + paramEntry ("osc1_level", "&bogus;"))); } },
        { "non-ASCII text", [] (auto&) { return makeBlock (paramsXml ("PARAMS", paramEntry ("osc0_\xc3\xa9_level", "0.5") + "<N\xe2\x82\xac x=\"\xf0\x9f\x8e\xb9\"/>")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from SetUp, since an accepted block may move parameters and every case
        // must begin from the same values.
        SetUp();
        load (c.make (validText));
        expectEveryParameterInRange();
        expectFiniteRender();
    }
}

// Values outside a parameter's range, not finite, or not numbers at all, for every parameter.
TEST_F (StateRobustness, OddValuesEndInsideTheRange)
{
    // toStart and toEnd demand the exact end of the range; anywhere leaves only the range checks
    // of expectEveryParameterInRange.
    struct ValueCase { const char* text; enum { toStart, toEnd, anywhere } expect; };

    // Finite values past either end must clamp to that end, e.g. 1e6 to each range's end and -1e6
    // to its start; the remaining texts may land anywhere inside.
    const std::vector<ValueCase> values {
        { "1e6", ValueCase::toEnd },
        { "-1e6", ValueCase::toStart },
        { "1e39", ValueCase::toEnd },       // beyond float, infinite once narrowed
        { "1e999", ValueCase::toEnd },      // beyond double
        { "inf", ValueCase::anywhere },
        { "-inf", ValueCase::anywhere },
        { "nan", ValueCase::anywhere },
        { "-nan", ValueCase::anywhere },
        { "NaN", ValueCase::anywhere },
        { "abc", ValueCase::anywhere },
        { "", ValueCase::anywhere },
        { "0x7fffffff", ValueCase::anywhere },
        { "1.5.5", ValueCase::anywhere },
        { "1e99999999999", ValueCase::anywhere },   // an exponent beyond int
        { "-7e-99999999999", ValueCase::anywhere },
    };

    const auto parameters = parametersOf (processor);

    for (const auto& v : values)
    {
        SCOPED_TRACE (v.text);
        std::string children;

        // The same text is given to every parameter in one block, so each range meets each value.
        for (auto* parameter : parameters)
            children += paramEntry (parameter->getParameterID().toStdString(), v.text);

        // Restores the same starting values before every load, so each value case begins from
        // identical parameters.
        SetUp();
        load (makeBlock (paramsXml ("PARAMS", children)));
        expectEveryParameterInRange();

        for (auto* parameter : parameters)
        {
            const auto value = processor.apvts.getRawParameterValue (parameter->getParameterID())->load();

            if (v.expect == ValueCase::toStart)
            {
                // Exact equality to the range's start, not mere nearness.
                EXPECT_EQ (value, parameter->getNormalisableRange().start) << parameter->getParameterID();
            }
            else if (v.expect == ValueCase::toEnd)
            {
                EXPECT_EQ (value, parameter->getNormalisableRange().end) << parameter->getParameterID();
            }
        }

        expectFiniteRender();
    }
}

// A block that is accepted restores exactly what was saved, and a rejected one in between
// does not disturb that.
TEST_F (StateRobustness, RejectedBlockBetweenGoodOnesChangesNothing)
{
    // The values SetUp chose, which validState was saved with.
    const auto saved = rawValues();

    // Every parameter is moved to 0.5 normalised, so loading validState has to move each of them
    // back.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.5f);

    processor.setStateInformation (validState.getData(), (int) validState.getSize());
    // Plain float equality this time, element by element.
    EXPECT_EQ (rawValues(), saved);

    // A length with only the top bit set, a case the first test expects to be rejected.
    expectRejected (makeBlock (magic, 0x80000000u, validText));
    EXPECT_EQ (rawValues(), saved);
}
