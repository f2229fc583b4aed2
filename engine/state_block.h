#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads the XML of a state block ("VC2!", the text length, the XML text) as JUCE's
// AudioProcessor::getXmlFromBinary does, but refuses text that JUCE 7 cannot be trusted with:
// malformed UTF-8, on which its strings overrun their buffers; a document type, whose entities
// expand without limit; a processing instruction after the leading declaration, on which its
// XML parser can loop for ever; and elements nested so deep that the parser's recursion would
// overflow the stack. Blocks that getStateInformation writes hold none of them.
std::unique_ptr<juce::XmlElement> readStateBlockXml (const void* data, int sizeInBytes);
