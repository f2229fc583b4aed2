#include "engine/state_block.h"

namespace
{
// "VC2!" read as a little-endian 32-bit value: the magic of JUCE's copyXmlToBinary.
constexpr juce::uint32 stateBlockMagic = 0x21324356;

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

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, textLength));

    if (! isSafeToParse (text))
        return {};

    return juce::parseXML (text);
}
