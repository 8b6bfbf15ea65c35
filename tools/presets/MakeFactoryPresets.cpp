// vessmor-make-presets: writes the factory bank as preset files.
//
//   vessmor-make-presets <folder>           write every preset of the bank into the folder
//   vessmor-make-presets --check <folder>   exit 1 unless the folder holds exactly the bank

#include "FactoryPresetBank.h"
#include "framework/BV_FrameworkFiles.h"

#include <cstdlib>
#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: vessmor-make-presets [--check] <folder>\n";
    return 2;
}

int run (const juce::StringArray& args)
{
    const bool check = args[0] == "--check";
    if (args.size() != (check ? 2 : 1))
        return usage();

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[check ? 1 : 0]);
    if (! check && ! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    VessmorAudioProcessor processor;
    int problems = 0;

    for (const auto& preset : vessmor::factory::bank)
    {
        const auto file = folder.getChildFile (vessmor::factory::fileNameFor (preset));
        const auto text = vessmor::factory::renderPreset (processor, preset);

        if (check)
        {
            if (brevane::readFileText (file, brevane::maxPresetFileBytes) != std::optional<juce::String> (text))
            {
                std::cerr << "differs: " << file.getFullPathName() << "\n";
                ++problems;
            }
        }
        else if (! brevane::replaceFileWithText (file, text))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ++problems;
        }
    }

    if (check)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.bvp"))
        {
            bool known = false;
            for (const auto& preset : vessmor::factory::bank)
                known = known || file.getFileName() == vessmor::factory::fileNameFor (preset);

            if (! known)
            {
                std::cerr << "not in the bank: " << file.getFullPathName() << "\n";
                ++problems;
            }
        }
    }

    return problems == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Building a processor sets up per-user settings and may load the user's INIT preset; keep
    // the tool away from the real folders.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("vessmor-make-presets", "", false);
    scratch.createDirectory();
    setenv ("XDG_DATA_HOME", scratch.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));

        result = args.isEmpty() ? usage() : run (args);
    }

    scratch.deleteRecursively();
    return result;
}
