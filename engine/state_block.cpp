#include "engine/state_block.h"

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

    return ! rest.contains ("<?");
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
