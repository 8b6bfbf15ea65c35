#include "ArtCommon.h"

namespace vessmor::art
{
// A contact sheet for judging the artwork by eye: the pedal as the editor places it, the
// pressed footswitch, a row of knob frames, both lamp frames and the logo.
juce::Image makePreview (const juce::Image& background, const juce::Image& face, const juce::Image& strip,
                         const juce::Image& lamp, const juce::Image& down, const juce::Image& logo)
{
    auto sheet = newImage (1400 + 560, 1080);
    juce::Graphics g (sheet);
    g.drawImageAt (background, 0, 0);
    const auto frame = [&strip] (int i) { return strip.getClippedImage ({ 0, i * knobFrameHeight, knobFrameWidth, knobFrameHeight }); };

    const juce::Point<int> origin { 441, 84 };
    g.drawImageAt (face, origin.x, origin.y);
    g.drawImageAt (frame (30), origin.x + 77, origin.y + 85);
    g.drawImageAt (frame (100), origin.x + 314, origin.y + 85);
    g.drawImageAt (lamp.getClippedImage ({ 0, 32, 32, 32 }), origin.x + 251, origin.y + 69);
    g.drawImageAt (logo, 24, 24);

    g.setColour (themeDark);
    g.fillRect (1400, 0, 560, 1080);
    g.drawImageAt (face.getClippedImage ({ 0, 300, 519, 612 }), 1420, 0);
    g.drawImageAt (down, 1420 + 21, 24);
    for (int i = 0; i < 4; ++i)
        g.drawImageAt (frame (i * 127 / 3), 1400 + i * 140, 620);
    g.drawImage (lamp, { 1420, 780, 64, 128 }, juce::RectanglePlacement::stretchToFit);
    g.drawImage (logo, { 1500, 780, 330, 64 }, juce::RectanglePlacement::stretchToFit);
    g.drawImage (frame (64), { 1700, 850, 210, 211 }, juce::RectanglePlacement::stretchToFit);
    return sheet;
}
} // namespace vessmor::art
