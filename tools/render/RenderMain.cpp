// vessmor-render: runs audio files offline through the real plug-in processor.
//
//   vessmor-render [IN] [OUT] [--set ID=TEXT ...] [--block N] [--seed N] [--preset FILE.bvp]
//                  [--stereo] [--tail SECONDS] [--no-align]
//
// Without IN it renders a built-in demo phrase to vessmor-demo.wav.

#include "DemoPhrase.h"
#include "processor/VessmorAudioProcessor.h"
#include "processor/StateDocument.h"
#include "framework/BV_FrameworkFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>
#include <optional>

namespace
{
// Renders audio offline through the real processor: parseArguments turns the command line into
// Options, and render builds the source (a streamed file reader or the synthesised demo phrase),
// sets up a VessmorAudioProcessor and feeds it block by block. The processor is set up in a fixed
// order: bus layout for mono input, dither seed, preset, then each --set assignment, and only then
// prepareToPlay, so the reported latency matches the final settings. Output goes to a temporary
// 32-bit float WAV that is moved over the target only after the last block is written and flushed.
// Every user-facing failure is thrown as a RenderError, which main prints and turns into exit code
// 1.
struct RenderError
{
    juce::String message;
};

// Filled by parseArguments; an empty input selects the demo phrase and an empty output makes
// render derive the file name.
struct Options
{
    juce::String input, output;
    juce::StringArray sets;
    int blockSize = 512;
    // Left empty unless --seed is given, and only then is the processor's dither seed set.
    std::optional<juce::int64> seed;
    juce::String preset;
    bool stereo = false;     // a mono input through the mono-in, stereo-out layout
    // Held to the range 0 to 600 by the parser.
    double tailSeconds = 0.0;
    bool align = true;       // drop the latency so that output and input line up
};

const char* usage =
    "usage: vessmor-render [IN] [OUT] [--set ID=TEXT ...] [--block N] [--seed N] [--preset FILE.bvp]\n"
    "                      [--stereo] [--tail SECONDS] [--no-align]\n"
    "  IN      WAV, AIFF or FLAC file; without it a built-in demo phrase is rendered\n"
    "  OUT     32-bit float WAV (default: vessmor-demo.wav, or IN's name with .vessmor.wav)\n"
    "  --set   a parameter in its own units, e.g. DEPTH=75 IGAIN=-6 SYNC=On (repeatable)\n"
    "  --block block size handed to the processor (default 512)\n"
    "  --seed  seed of the dither generators, for reproducible renders\n"
    "  --preset a .bvp preset applied before the --set values\n"
    "  --stereo renders a mono input to stereo (SPREAD opens the width)\n"
    "  --tail  seconds of output after the input ends (default 0)\n"
    "  --no-align keeps the HQ latency at the start instead of compensating it\n";

// An optional single sign followed by digits only: "+12" and "-3" pass, while "-", "1.5" and ""
// fail.
bool isWholeNumber (const juce::String& text)
{
    auto t = text.trim();
    if (t.startsWithChar ('-') || t.startsWithChar ('+'))
        t = t.substring (1);
    return t.isNotEmpty() && t.containsOnly ("0123456789");
}

// A leading decimal number, optionally followed by a unit ("75", "-6.5dB", "50 %").
bool startsWithNumber (const juce::String& text)
{
    auto t = text.trim();
    if (t.startsWithChar ('-') || t.startsWithChar ('+'))
        t = t.substring (1);
    // A leading dot is skipped so ".5" and "-.5dB" count as numbers; "." alone and "dB" do not.
    if (t.startsWithChar ('.'))
        t = t.substring (1);
    return t.isNotEmpty() && juce::CharacterFunctions::isDigit (t[0]);
}

// One pass over the arguments; options with a value accept both "--block=256" and "--block 256",
// and anything not starting with "--" is collected as a file name.
Options parseArguments (const juce::StringArray& args)
{
    Options options;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // With "=" in the argument the value is the text after the first "="; otherwise the next
        // argument is consumed by advancing i, so the loop does not see it again as an option or
        // file.
        auto valueFor = [&] (const char* name) -> juce::String
        {
            if (arg.contains ("="))
                return arg.fromFirstOccurrenceOf ("=", false, false);
            if (i + 1 >= args.size())
                throw RenderError { juce::String (name) + " needs a value" };
            return args[++i];
        };

        // Prints the usage and exits at once, before any later argument is checked.
        if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            std::exit (0);
        }
        else if (arg == "--set")
        {
            // The next argument is taken whole, so its own "=" stays part of ID=TEXT for
            // applySetting to split.
            if (i + 1 >= args.size())
                throw RenderError { "--set needs ID=TEXT" };
            options.sets.add (args[++i]);
        }
        else if (arg.startsWith ("--set="))
        {
            options.sets.add (arg.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (arg.startsWith ("--block"))
        {
            const auto v = valueFor ("--block");
            if (! isWholeNumber (v) || v.getIntValue() < 1 || v.getIntValue() > 65536)
                throw RenderError { "--block must be a whole number from 1 to 65536, not '" + v + "'" };
            options.blockSize = v.getIntValue();
        }
        else if (arg.startsWith ("--seed"))
        {
            const auto v = valueFor ("--seed");
            if (! isWholeNumber (v))
                throw RenderError { "--seed must be a whole number, not '" + v + "'" };
            options.seed = v.getLargeIntValue();
        }
        else if (arg.startsWith ("--preset"))
        {
            options.preset = valueFor ("--preset");
        }
        else if (arg == "--stereo")
        {
            options.stereo = true;
        }
        else if (arg == "--no-align")
        {
            options.align = false;
        }
        else if (arg.startsWith ("--tail"))
        {
            const auto v = valueFor ("--tail");
            const auto seconds = v.getDoubleValue();
            // Rejects text without a leading number, anything starting with '-', and values above
            // 600; the negated comparison also rejects NaN.
            if (! startsWithNumber (v) || v.trim().startsWithChar ('-') || ! (seconds <= 600.0))
                throw RenderError { "--tail must be a number of seconds from 0 to 600, not '" + v + "'" };
            options.tailSeconds = seconds;
        }
        else if (arg.startsWith ("--"))
        {
            throw RenderError { "unknown option '" + arg + "'" };
        }
        else
        {
            positional.add (arg);
        }
    }

    // Fewer than two names is fine: StringArray returns an empty string for a missing index, which
    // render reads as "use the demo" or "derive the output name".
    if (positional.size() > 2)
        throw RenderError { "too many files: '" + positional[2] + "'" };

    options.input = positional[0];
    options.output = positional[1];
    return options;
}

juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Splits at the first "=" and trims both sides ("depth = 75" gives "depth" and "75"), matches the
// ID case-insensitively, then lets the parameter turn its own text form into a normalised value.
void applySetting (VessmorAudioProcessor& processor, const juce::String& assignment)
{
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    if (! assignment.contains ("=") || id.isEmpty())
        throw RenderError { "--set needs ID=TEXT, not '" + assignment + "'" };

    VessmorAudioProcessor::Parameter* parameter = nullptr;
    for (auto* p : processor.parameters)
        if (p->getParameterID().equalsIgnoreCase (id))
            parameter = p;

    if (parameter == nullptr)
    {
        juce::StringArray ids;
        for (auto* p : processor.parameters)
            ids.add (p->getParameterID());
        throw RenderError { "unknown parameter '" + id + "' (known: " + ids.joinIntoString (", ") + ")" };
    }

    // On and Off are accepted only for switch parameters; every other value must start with a
    // number.
    const bool onOff = parameter->isSwitch() && (text == "On" || text == "Off");
    if (! onOff && ! startsWithNumber (text))
        throw RenderError { "value '" + text + "' for " + parameter->getParameterID() + " is not a number"
                            + (parameter->isSwitch() ? " or On/Off" : "") };

    parameter->setValueNotifyingHost (parameter->getValueForText (text));
}

// Draws a 40-character bar on stderr, overwriting the line with a carriage return, and redraws
// only when the whole percentage changes.
class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : shown (enabled) {}

    void update (double fraction)
    {
        const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
        if (! shown || percent == lastPercent)
            return;
        lastPercent = percent;
        // For example 37% gives 37 * 40 / 100 = 14 '#' characters and 26 dots.
        const auto filled = percent * width / 100;
        std::cerr << "\rrendering [" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), '.')
                  << "] " << percent << "%" << std::flush;
    }

    // Ends the bar line only when a bar was drawn, so a disabled or never-updated bar prints
    // nothing.
    void finish()
    {
        if (shown && lastPercent >= 0)
            std::cerr << "\n";
    }

private:
    static constexpr int width = 40;
    bool shown;
    int lastPercent = -1;
};

int render (const Options& options)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // The source: a file, streamed block by block, or the built-in phrase.
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> demo;
    // These defaults are used as they stand for the demo phrase, which is built at 48 kHz in
    // stereo.
    double sampleRate = 48000.0;
    int numChannels = 2;
    juce::int64 totalSamples = 0;
    juce::File output;

    if (options.input.isEmpty())
    {
        demo = vessmor::makeDemoPhrase (sampleRate);
        totalSamples = demo.getNumSamples();
        output = resolve (options.output.isNotEmpty() ? options.output : juce::String ("vessmor-demo.wav"));
    }
    else
    {
        const auto inputFile = resolve (options.input);
        if (! inputFile.existsAsFile())
            throw RenderError { "cannot find input file '" + options.input + "'" };
        reader.reset (formats.createReaderFor (inputFile));
        if (reader == nullptr)
            throw RenderError { "cannot read '" + options.input + "' as WAV, AIFF or FLAC audio" };
        if (reader->numChannels < 1 || reader->numChannels > 2)
            throw RenderError { "'" + options.input + "' has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported" };
        if (reader->sampleRate < 8000.0 || reader->sampleRate > 768000.0)
            throw RenderError { "'" + options.input + "' has an unsupported sample rate" };

        sampleRate = reader->sampleRate;
        numChannels = (int) reader->numChannels;
        totalSamples = reader->lengthInSamples;
        output = resolve (options.output.isNotEmpty() ? options.output
                                                       : inputFile.getFileNameWithoutExtension() + ".vessmor.wav");
    }

    if (output.isDirectory())
        throw RenderError { "output '" + output.getFullPathName() + "' is a folder" };

    // --stereo makes the output two channels; for a stereo input that is already the case.
    const auto outputChannels = options.stereo ? 2 : numChannels;

    VessmorAudioProcessor processor;
    // Only mono input changes the layout, to mono in with mono or stereo out; stereo input keeps
    // the processor's default layout.
    if (numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (outputChannels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono());
        processor.setBusesLayout (layout);
    }
    if (options.seed)
        processor.setDitherSeed (*options.seed);

    if (options.preset.isNotEmpty())
    {
        const auto presetFile = resolve (options.preset);
        if (! presetFile.existsAsFile())
            throw RenderError { "cannot find preset '" + options.preset + "'" };
        // The file is checked as XML with the state document tag first, so a wrong file is
        // reported as a RenderError before loadPresetFile is called.
        auto element = brevane::readXmlFile (presetFile, brevane::maxPresetFileBytes);
        if (element == nullptr || ! element->hasTagName (brevane::state::documentTag))
            throw RenderError { "'" + options.preset + "' is not a Vessmor preset" };
        processor.loadPresetFile (presetFile.getFullPathName());
    }

    // Applied after the preset and in command-line order, so a later --set for the same parameter
    // wins.
    for (const auto& assignment : options.sets)
        applySetting (processor, assignment);

    // Prepared with the settings in place, so the latency it reports is the one it will have.
    processor.prepareToPlay (sampleRate, options.blockSize);

    // Aligned, the first `latency` samples out are dropped and as many more rendered at the end:
    // output and input line up sample for sample and have the same length, plus the tail.
    const juce::int64 latency = options.align ? processor.getLatencySamples() : 0;
    // For example 10 s at 48 kHz with a 2 s tail gives 480000 + 96000 = 576000 output samples; a
    // latency of 64 makes 576064 samples to run.
    const auto outputSamples = totalSamples + (juce::int64) std::llround (options.tailSeconds * sampleRate);
    const auto samplesToRun = outputSamples + latency;

    // Write next to the target and move into place only when complete.
    juce::TemporaryFile temporary (output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            throw RenderError { "cannot write to '" + output.getFullPathName() + "'" };
        juce::WavAudioFormat wav;
        // The stream is handed over as a raw pointer and released below only once the writer
        // exists, so a failed writer leaves the stream owned by the unique_ptr.
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) outputChannels, 32, {}, 0));
        if (writer == nullptr)
            throw RenderError { "cannot create a WAV writer for '" + output.getFullPathName() + "'" };
        stream.release(); // the writer owns it now
    }

    // The bar appears only when the run is longer than 30 seconds of audio.
    ProgressBar progress (samplesToRun > (juce::int64) (30.0 * sampleRate));
    // Allocated once; each iteration works on a view of its first n samples, and the last block
    // may be shorter.
    juce::AudioBuffer<float> block (outputChannels, options.blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < samplesToRun; position += options.blockSize)
    {
        const auto n = (int) std::min<juce::int64> (options.blockSize, samplesToRun - position);
        // Samples of real input in this block: with 1000 input samples and blocks of 512, the
        // second block has n = 512 and fromInput = 488, and later blocks have none.
        const auto fromInput = (int) juce::jlimit<juce::int64> (0, n, totalSamples - position);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), outputChannels, 0, n);

        // Silence after the input and on channels the input does not have. (Clearing the
        // whole view would flag it silent for the processor.)
        for (int c = 0; c < outputChannels; ++c)
        {
            // Channels the input lacks, such as the right channel of a mono input rendered with
            // --stereo, are cleared over the whole block.
            const auto from = c < numChannels ? fromInput : 0;
            view.clear (c, from, n - from);
        }

        if (fromInput > 0 && reader != nullptr)
        {
            // Aliases the first channels of the block, so the reader fills the processor's buffer
            // directly.
            juce::AudioBuffer<float> inputPart (view.getArrayOfWritePointers(), numChannels, 0, fromInput);
            if (! reader->read (&inputPart, 0, fromInput, position, true, true))
                throw RenderError { "reading '" + options.input + "' failed" };
        }
        else if (fromInput > 0)
        {
            for (int c = 0; c < numChannels; ++c)
                view.copyFrom (c, 0, demo, c, (int) position, fromInput);
        }

        processor.processBlock (view, midi);

        // Leading samples of this block that still fall within the latency: with a latency of 64
        // the first block writes only its last n - 64 samples, and later blocks skip nothing.
        const auto skip = (int) juce::jlimit<juce::int64> (0, n, latency - position);
        if (skip < n && ! writer->writeFromAudioSampleBuffer (view, skip, n - skip))
            throw RenderError { "writing '" + output.getFullPathName() + "' failed (disk full?)" };
        progress.update ((double) (position + n) / (double) samplesToRun);
    }
    progress.finish();

    if (! writer->flush())
        throw RenderError { "writing '" + output.getFullPathName() + "' failed" };
    // Destroying the writer closes the stream it owns, which has to happen before the temporary
    // file is moved.
    writer.reset();

    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderError { "cannot move the rendered file to '" + output.getFullPathName() + "'" };

    std::cout << "wrote " << output.getFullPathName() << " (" << juce::String ((double) outputSamples / sampleRate, 2)
              << " s, " << outputChannels << (outputChannels == 1 ? " channel, " : " channels, ")
              << juce::String (sampleRate, 0) << " Hz)" << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Held for the whole run, since the processor and audio formats are used inside it.
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        // Argument errors and render errors both arrive here as RenderError.
        return render (parseArguments (args));
    }
    catch (const RenderError& error)
    {
        std::cerr << "vessmor-render: " << error.message << std::endl;
        return 1;
    }
}
