#include "engine/state_block.h"

#include <cstring>

namespace
{
// "VC2!" read as a little-endian 32-bit value: the magic of JUCE's copyXmlToBinary.
constexpr juce::uint32 stateBlockMagic = 0x21324356;

// Well-formed UTF-8 up to the first zero byte or the end. JUCE's strings assume it: on malformed
// sequences their length and their byte counts disagree and copies overrun.
bool isWellFormedUtf8 (const unsigned char* bytes, int size) noexcept
{
    for (int i = 0; i < size && bytes[i] != 0;)
    {
        const auto lead = bytes[i];
        int extra = 0;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the first continuation byte

        if (lead < 0x80)                      extra = 0;
        else if (lead >= 0xc2 && lead <= 0xdf) extra = 1;
        else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec) extra = 2;
        else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef) extra = 2;
        else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
        else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
        else                                   return false;

        if (extra > size - i - 1)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto c = bytes[i + k];

            if (k == 1 ? (c < low || c > high) : (c & 0xc0) != 0x80)
                return false;
        }

        i += 1 + extra;
    }

    return true;
}

// Elements nest one level deep in a block this processor writes; JUCE's parser recurses once
// per level and runs out of stack some ten thousand levels down. Counted conservatively: every
// start tag that is not self-closing opens a level, every end tag closes one.
constexpr int maxNesting = 32;

bool nestsTooDeep (const juce::String& text)
{
    int depth = 0;

    for (const auto* s = text.toRawUTF8(); *s != 0; ++s)
    {
        if (*s != '<')
            continue;

        const auto skipTo = [&s] (const char* start, const char* end)
        {
            s = std::strstr (start, end);

            if (s != nullptr)
                s += std::strlen (end) - 1;

            return s != nullptr;
        };

        if (std::strncmp (s, "<!--", 4) == 0)
        {
            if (! skipTo (s + 4, "-->"))
                return false;
        }
        else if (std::strncmp (s, "<![CDATA[", 9) == 0)
        {
            if (! skipTo (s + 9, "]]>"))
                return false;
        }
        else if (s[1] == '?' || s[1] == '!')
        {
            if (! skipTo (s + 2, ">"))
                return false;
        }
        else if (s[1] == '/')
        {
            depth = juce::jmax (0, depth - 1);
        }
        else
        {
            char quote = 0;

            for (++s; *s != 0; ++s)
            {
                if (quote != 0)
                {
                    if (*s == quote)
                        quote = 0;
                }
                else if (*s == '"' || *s == '\'')
                {
                    quote = *s;
                }
                else if (*s == '>')
                {
                    break;
                }
            }

            // An unterminated tag does not parse, however deep.
            if (*s == 0)
                return false;

            if (s[-1] != '/' && ++depth > maxNesting)
                return true;
        }
    }

    return false;
}

bool isSafeToParse (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    auto rest = text.trimStart();

    if (rest.startsWith ("<?xml"))
    {
        const auto end = rest.indexOf ("?>");

        if (end < 0)
            return false;

        rest = rest.substring (end + 2);
    }

    return ! rest.contains ("<?") && ! nestsTooDeep (rest);
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlockXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (textLength <= 0)
        return {};

    const auto* textBytes = static_cast<const char*> (data) + 8;
    const auto textSize = juce::jmin (sizeInBytes - 8, textLength);

    if (! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (textBytes), textSize))
        return {};

    const auto text = juce::String::fromUTF8 (textBytes, textSize);

    if (! isSafeToParse (text))
        return {};

    return juce::parseXML (text);
}
