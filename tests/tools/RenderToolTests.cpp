/*
 * Runs the built-in render command-line tool as a child process, feeding it generated WAV files
 * and checking the files it writes. Each test gets a fresh temporary folder that is also the
 * child's working directory, so relative paths in arguments and default output names resolve
 * there. `run` prepends the tool's path and returns its exit code and combined stdout/stderr.
 * `writeInput` and `read` build and load audio. `rmsDifference` compares renders with their input.
 * A parameterised suite checks that each bad invocation fails with one line of output and leaves
 * no files behind.
 */
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Exit code stays -1 and output empty when the child process could not be started.
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

class RenderTool : public ::testing::Test
{
protected:
    // `createTempFile` only picks an unused name, which is then made into a directory. Registering
    // the basic formats lets `read` open the WAV files the tool writes.
    void SetUp() override
    {
        folder = juce::File::createTempFile ("render");
        ASSERT_TRUE (folder.createDirectory());
        formats.registerBasicFormats();
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Takes the arguments by value because the tool path is inserted at index 0 of this copy.
    RunResult run (juce::StringArray args)
    {
        args.insert (0, VESSMOR_RENDER_PATH);
        juce::ChildProcess process;
        // Run inside the test folder, so default output names land there.
        const auto previous = juce::File::getCurrentWorkingDirectory();
        // The child inherits the working directory at start, so it is switched only around `start`
        // and put back straight away, whether or not the start succeeded.
        folder.setAsCurrentWorkingDirectory();
        const bool started = process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        previous.setAsCurrentWorkingDirectory();
        if (! started)
            return {};
        RunResult result;
        // The output is read before waiting for exit, which drains the pipe while the tool is
        // still writing. The 120000 ms wait bounds a render at two minutes.
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        result.exitCode = (int) process.getExitCode();
        return result;
    }

    // Writes a 24-bit WAV of `seconds * rate` frames, truncated, so 2.0 s at 44100 Hz gives 88200
    // frames. Each channel is a 0.4-amplitude sine whose step per sample is 0.031 times (channel +
    // 1). Channels therefore differ, and no sample clips.
    juce::File writeInput (const juce::String& name, int channels, double rate, float seconds)
    {
        const auto file = folder.getChildFile (name);
        juce::AudioBuffer<float> buffer (channels, (int) (seconds * rate));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.4f * std::sin ((float) i * 0.031f * (float) (c + 1)));
        juce::WavAudioFormat wav;
        // The writer owns the released output stream. Destroying `writer` when the function
        // returns finishes and closes the file before the tool reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned) channels, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }

    // Returns an empty buffer when no registered format can open the file. `rate` and `bits` are
    // filled only when non-null and only on success.
    juce::AudioBuffer<float> read (const juce::File& file, double* rate = nullptr, int* bits = nullptr)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};
        if (rate != nullptr) *rate = reader->sampleRate;
        if (bits != nullptr) *bits = (int) reader->bitsPerSample;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    juce::File folder;
    juce::AudioFormatManager formats;
};

// Root mean square of the sample-wise difference over every channel and sample of `a`. `b` must
// have at least `a`'s channel and sample counts. A uniform offset of 0.001 on every sample gives
// exactly 0.001, and identical buffers give 0.
double rmsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto d = (double) a.getSample (c, i) - (double) b.getSample (c, i);
            sum += d * d;
        }
    return std::sqrt (sum / (a.getNumChannels() * (double) a.getNumSamples()));
}
} // namespace

// With no arguments the tool renders a built-in demo to a default file in the working directory.
// That file must be stereo, 48 kHz, 32-bit, longer than three seconds and not near silence.
TEST_F (RenderTool, RendersTheBuiltInDemoWithoutArguments)
{
    const auto result = run ({});
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double rate = 0;
    int bits = 0;
    const auto out = read (folder.getChildFile ("vessmor-demo.wav"), &rate, &bits);
    EXPECT_EQ (out.getNumChannels(), 2);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (bits, 32);
    EXPECT_GT (out.getNumSamples(), 48000 * 3);
    EXPECT_GT (out.getRMSLevel (0, 0, out.getNumSamples()), 0.01f);
}

// Two renders with seed 1 must match byte for byte, file headers included. The `--seed=2` form
// checks that the option also parses with an equals sign. Its render must differ, but by less than
// 1e-3 RMS.
TEST_F (RenderTool, SameSeedIsIdenticalAndOtherSeedsDifferOnlyByNoise)
{
    const auto input = writeInput ("in.wav", 2, 44100.0, 2.0f);
    ASSERT_EQ (run ({ input.getFullPathName(), "a.wav", "--seed", "1" }).exitCode, 0);
    ASSERT_EQ (run ({ input.getFullPathName(), "b.wav", "--seed", "1" }).exitCode, 0);
    ASSERT_EQ (run ({ input.getFullPathName(), "c.wav", "--seed=2" }).exitCode, 0);

    juce::MemoryBlock fileA, fileB;
    folder.getChildFile ("a.wav").loadFileAsData (fileA);
    folder.getChildFile ("b.wav").loadFileAsData (fileB);
    EXPECT_EQ (fileA, fileB);

    const auto a = read (folder.getChildFile ("a.wav"));
    const auto c = read (folder.getChildFile ("c.wav"));
    // 2.0 s at 44100 Hz: the render keeps the input's length of 88200 frames.
    ASSERT_EQ (a.getNumSamples(), 88200);
    const auto difference = rmsDifference (a, c);
    EXPECT_GT (difference, 0.0);
    EXPECT_LT (difference, 1.0e-3) << "only the dither noise differs";
    EXPECT_GT (a.getRMSLevel (0, 0, a.getNumSamples()), 0.1f);
}

// `--set` may repeat and mix with other options. POWER=Off is the switch-off case, and an odd
// block size of 100 must not change the length.
TEST_F (RenderTool, MonoFilesRunMonoAndSettingsApply)
{
    const auto input = writeInput ("mono.wav", 1, 48000.0, 1.0f);
    const auto result = run ({ input.getFullPathName(), "dry.wav", "--set", "POWER=Off", "--block", "100", "--set", "mix=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto in = read (input);
    const auto out = read (folder.getChildFile ("dry.wav"));
    ASSERT_EQ (out.getNumChannels(), 1);
    ASSERT_EQ (out.getNumSamples(), in.getNumSamples());
    // POWER off from the start: the smoother never rises, so the output is the input.
    EXPECT_LT (rmsDifference (in, out), 1.0e-6);
}

TEST_F (RenderTool, PresetIsAppliedBeforeSettings)
{
    const auto input = writeInput ("in.wav", 2, 48000.0, 0.5f);
    // The preset is written with just a root element and two attributes. Power 0 alone must make
    // the render equal the input.
    folder.getChildFile ("off.bvp").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Vessmor_Preset Power=\"0.0\" Mix=\"1.0\"/>\r\n");
    ASSERT_EQ (run ({ input.getFullPathName(), "p.wav", "--preset", "off.bvp" }).exitCode, 0);
    EXPECT_LT (rmsDifference (read (input), read (folder.getChildFile ("p.wav"))), 1.0e-6);

    // The same preset followed by `--set POWER=On` must give audibly different output, so settings
    // are applied after the preset.
    ASSERT_EQ (run ({ input.getFullPathName(), "q.wav", "--preset", "off.bvp", "--set", "POWER=On" }).exitCode, 0);
    EXPECT_GT (rmsDifference (read (input), read (folder.getChildFile ("q.wav"))), 1.0e-3);
}

// HQ delays by the oversampler's latency; renders drop it, so the switched-off pedal gives the
// input back sample for sample, with the same length plus any tail asked for.
TEST_F (RenderTool, HQRendersLineUpWithTheInput)
{
    const auto input = writeInput ("in.wav", 2, 48000.0, 1.0f);
    const auto in = read (input);

    // Block size 300 with HQ on: the aligned render must keep the input's exact length.
    ASSERT_EQ (run ({ input.getFullPathName(), "aligned.wav", "--set", "HQ=On", "--set", "POWER=Off", "--block", "300" }).exitCode, 0);
    const auto aligned = read (folder.getChildFile ("aligned.wav"));
    ASSERT_EQ (aligned.getNumSamples(), in.getNumSamples());
    EXPECT_LT (rmsDifference (in, aligned), 1.0e-6);

    // With `--no-align` the latency stays in, so the delayed copy is more than 1e-2 RMS away from
    // the input.
    ASSERT_EQ (run ({ input.getFullPathName(), "late.wav", "--set", "HQ=On", "--set", "POWER=Off", "--no-align" }).exitCode, 0);
    EXPECT_GT (rmsDifference (in, read (folder.getChildFile ("late.wav"))), 1.0e-2);

    ASSERT_EQ (run ({ input.getFullPathName(), "tail.wav", "--set", "HQ=On", "--set", "POWER=Off", "--tail", "0.5" }).exitCode, 0);
    auto withTail = read (folder.getChildFile ("tail.wav"));
    // 0.5 s of tail at 48 kHz adds 24000 frames.
    ASSERT_EQ (withTail.getNumSamples(), in.getNumSamples() + 24000);
    // Aliases the first input-length frames of both channels of `withTail` without copying.
    juce::AudioBuffer<float> head (withTail.getArrayOfWritePointers(), 2, in.getNumSamples());
    EXPECT_LT (rmsDifference (in, head), 1.0e-6);
    // Checks the tail from 100 frames past the input's end for 23900 frames, that is up to input
    // length + 24000, the file's last frame.
    EXPECT_LT (withTail.getMagnitude (in.getNumSamples() + 100, 23900), 1.0e-6f);
}

TEST_F (RenderTool, StereoRendersAMonoFileThroughMonoInStereoOut)
{
    const auto input = writeInput ("mono.wav", 1, 48000.0, 1.0f);

    // `--stereo` turns a mono file into two output channels. With SPREAD at 100 the channels must
    // differ by more than 1e-2 RMS.
    ASSERT_EQ (run ({ input.getFullPathName(), "wide.wav", "--stereo", "--set", "SPREAD=100" }).exitCode, 0);
    auto wide = read (folder.getChildFile ("wide.wav"));
    ASSERT_EQ (wide.getNumChannels(), 2);
    // Single-channel views onto the left and right channels so that `rmsDifference` can compare
    // them.
    juce::AudioBuffer<float> left (wide.getArrayOfWritePointers(), 1, wide.getNumSamples());
    juce::AudioBuffer<float> right (wide.getArrayOfWritePointers() + 1, 1, wide.getNumSamples());
    EXPECT_GT (rmsDifference (left, right), 1.0e-2);

    // Switched off, both output channels must equal the mono input.
    ASSERT_EQ (run ({ input.getFullPathName(), "off.wav", "--stereo", "--set", "POWER=Off" }).exitCode, 0);
    auto off = read (folder.getChildFile ("off.wav"));
    const auto in = read (input);
    for (int c = 0; c < 2; ++c)
    {
        juce::AudioBuffer<float> side (off.getArrayOfWritePointers() + c, 1, off.getNumSamples());
        EXPECT_LT (rmsDifference (in, side), 1.0e-6) << c;
    }
}

// `name` becomes the test's name suffix, `args` are passed as given, and `message` must appear
// somewhere in the tool's output.
struct ErrorCase
{
    const char* name;
    std::vector<const char*> args;
    const char* message;
};

class RenderToolErrors : public RenderTool, public ::testing::WithParamInterface<ErrorCase> {};

// Arguments use relative paths, which resolve in the test folder because `run` starts the tool
// there.
TEST_P (RenderToolErrors, ExitNonZeroWithAMessageAndNoOutput)
{
    writeInput ("in.wav", 2, 48000.0, 0.25f);
    // A text file with a .wav name and a preset with a different root element give the unreadable
    // and foreign-preset cases something to reject.
    folder.getChildFile ("noise.wav").replaceWithText ("this is not audio");
    folder.getChildFile ("foreign.bvp").replaceWithText ("<Other_Preset/>");

    juce::StringArray args;
    for (auto* a : GetParam().args)
        args.add (a);
    const auto result = run (args);
    EXPECT_NE (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains (GetParam().message)) << result.output;
    // The whole error report must be a single line once surrounding whitespace is trimmed.
    EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << "one line";
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    // Besides the missing out.wav, no other file may appear: only the three fixtures made above
    // are allowed.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        EXPECT_TRUE (f.getFileName() == "in.wav" || f.getFileName() == "noise.wav" || f.getFileName() == "foreign.bvp") << f.getFileName();
}

// Each case pairs one bad input, value or option with a fragment of the expected message. The
// lambda turns `name` into a readable test name.
INSTANTIATE_TEST_SUITE_P (Cases, RenderToolErrors, ::testing::Values (
    ErrorCase { "missing", { "nothere.wav", "out.wav" }, "cannot find input file" },
    ErrorCase { "unreadable", { "noise.wav", "out.wav" }, "cannot read" },
    ErrorCase { "unknownId", { "in.wav", "out.wav", "--set", "WOBBLE=3" }, "unknown parameter 'WOBBLE'" },
    ErrorCase { "notANumber", { "in.wav", "out.wav", "--set", "DEPTH=deep" }, "is not a number" },
    ErrorCase { "switchText", { "in.wav", "out.wav", "--set", "SYNC=yes" }, "is not a number or On/Off" },
    ErrorCase { "noEquals", { "in.wav", "out.wav", "--set", "DEPTH" }, "needs ID=TEXT" },
    ErrorCase { "badBlock", { "in.wav", "out.wav", "--block", "0" }, "--block must be" },
    ErrorCase { "badSeed", { "in.wav", "out.wav", "--seed", "x1" }, "--seed must be" },
    ErrorCase { "missingPreset", { "in.wav", "out.wav", "--preset", "none.bvp" }, "cannot find preset" },
    ErrorCase { "foreignPreset", { "in.wav", "out.wav", "--preset", "foreign.bvp" }, "is not a Vessmor preset" },
    ErrorCase { "badTail", { "in.wav", "out.wav", "--tail", "-1" }, "--tail must be" },
    ErrorCase { "unknownOption", { "in.wav", "out.wav", "--fast" }, "unknown option" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
