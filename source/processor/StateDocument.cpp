/*
 * Helpers for the state document. They format numbers as text, derive attribute names from
 * parameter names, read numbers back with a fallback, unwrap the host's binary state into XML and
 * write preset file text.
 */
#include "StateDocument.h"
#include "framework/BV_FrameworkFiles.h"

#include <cmath>

namespace brevane::state
{

juce::String formatDouble (double value)
{
    const auto magnitude = std::abs (value);

    // Zero falls here too, since its magnitude is below 1e-5.
    if (! std::isfinite (value) || magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return juce::String (value, 15, true);

    // Whole numbers get one decimal: -24 gives "-24.0".
    if (std::trunc (value) == value)
        return juce::String (value, 1);

    // Places shrink as magnitude grows, keeping about sixteen significant digits: 0.5 gets 16
    // places, 12.3 gets 14 and 0.002 gets 18.
    const int places = [magnitude]
    {
        if (magnitude < 1.0)
        {
            if (magnitude >= 1.0e-1) return 16;
            if (magnitude >= 1.0e-2) return 17;
            if (magnitude >= 1.0e-3) return 18;
            if (magnitude >= 1.0e-4) return 19;
            return 20;
        }
        if (magnitude < 1.0e1) return 15;
        if (magnitude < 1.0e2) return 14;
        if (magnitude < 1.0e3) return 13;
        if (magnitude < 1.0e4) return 12;
        if (magnitude < 1.0e5) return 11;
        return 10;
    }();

    return juce::String (value, places);
}

juce::String attributeNameFor (const juce::String& parameterName)
{
    return parameterName.removeCharacters (" ");
}

double readFiniteDouble (const juce::XmlElement& element, const juce::String& attribute, double fallback)
{
    if (! element.hasAttribute (attribute))
        return fallback;

    // A "nan", "inf" or "1e999" would otherwise be stored unclamped and poison the audio.
    const auto value = element.getStringAttribute (attribute).getDoubleValue();
    // Text that is not a number parses as 0, which is finite, so it returns 0 rather than the
    // fallback.
    return std::isfinite (value) ? value : fallback;
}

std::unique_ptr<juce::XmlElement> readHostState (const void* data, int sizeInBytes)
{
    // LV2 hosts hand over empty states with a null pointer.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return nullptr;

    // A stored length above the int range comes out negative and is rejected.
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    // With 100 bytes given and a stored length of 200, only the 92 bytes present are parsed.
    return parseXmlText (juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, length)));
}

juce::String toPresetFileText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat());
}

} // namespace brevane::state
