// vessmor-make-art <outdir> [--preview]: draws the product's images into outdir; --preview adds
// preview.png, the pieces put together, for looking at them.
#include "ArtCommon.h"

#include <iostream>

namespace
{
bool writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    // Any existing file is removed first. The result reports whether the new data was written.
    file.deleteFile();
    return file.replaceWithData (data.getData(), data.getSize());
}

bool writePng (const juce::File& file, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    // If PNG encoding fails, the short-circuit skips the write and returns false.
    return png.writeImageToStream (image, out) && writeFile (file, out.getMemoryBlock());
}
} // namespace

int main (int argc, char** argv)
{
    // Preview mode needs exactly two arguments with the second being --preview. Any other count or
    // third argument prints usage and exits with status 2.
    const auto preview = argc == 3 && juce::String (argv[2]) == "--preview";
    if (argc != 2 && ! preview)
    {
        std::cerr << "usage: vessmor-make-art <outdir> [--preview]\n";
        return 2;
    }

    // JUCE stays initialised for the rest of main, before any image or font is made.
    juce::ScopedJuceInitialiser_GUI juce;
    using namespace vessmor::art;

    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! dir.createDirectory())
    {
        std::cerr << "cannot create " << dir.getFullPathName() << "\n";
        return 1;
    }

    const auto svg = makeLogoSvg();
    // Every image is built before writing so the preview can reuse them without drawing again.
    const std::pair<const char*, juce::Image> images[] = {
        { "background.png", makeBackground() },
        { "pedal_face.png", makeFace (false) },
        { "knob_strip.png", makeKnobStrip() },
        { "lamp.png", makeLamp() },
        { "footswitch_up.png", makeFootswitch (false) },
        { "footswitch_down.png", makeFootswitch (true) },
        { "logo.png", makeLogoImage() },
        { "icon.png", makeIcon() },
    };

    bool ok = writeFile (dir.getChildFile ("logo.svg"), juce::MemoryBlock (svg.toRawUTF8(), svg.getNumBytesAsUTF8()));
    for (const auto& [name, image] : images)
        ok = writePng (dir.getChildFile (name), image) && ok;

    if (preview)
        ok = writePng (dir.getChildFile ("preview.png"),
                       makePreview (images[0].second, images[1].second, images[2].second, images[3].second,
                                    images[5].second, images[6].second)) && ok;

    if (! ok)
        std::cerr << "could not write every file to " << dir.getFullPathName() << "\n";
    // Exit status is 1 if any file failed to write, otherwise 0.
    return ok ? 0 : 1;
}
