#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads the XML of a state block ("VC2!", the text length, the XML text) as JUCE's
// AudioProcessor::getXmlFromBinary does, but refuses text that JUCE 7's XML parser cannot be
// trusted with: a document type, whose entities expand without limit, and a processing
// instruction after the leading declaration, on which the parser can loop for ever. Blocks
// that getStateInformation writes hold neither.
std::unique_ptr<juce::XmlElement> readStateBlockXml (const void* data, int sizeInBytes);
