#include "ArtCommon.h"

namespace vessmor::art
{
// The desktop icon: the pedal upright, centred on a transparent square.
juce::Image makeIcon()
{
    constexpr int size = 256;
    const auto face = makeFace (false);
    auto icon = newImage (size, size);

    juce::Graphics g (icon);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const auto height = (float) size - 8.0f;
    const auto width = height * (float) faceWidth / (float) faceHeight;
    g.drawImage (face, { ((float) size - width) * 0.5f, 4.0f, width, height }, juce::RectanglePlacement::stretchToFit);
    return icon;
}
} // namespace vessmor::art
