// What a host sees of the built plug-in binaries, through JUCE's VST3 and LV2 hosting.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct Format
{
    const char* name;
};

std::unique_ptr<juce::AudioPluginFormat> makeFormat (const std::string& name)
{
    if (name == "VST3")
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::LV2PluginFormat>();
}

// What a host's scan finds in the built binary.
juce::OwnedArray<juce::PluginDescription> scan (juce::AudioPluginFormat& format, const std::string& name)
{
    juce::OwnedArray<juce::PluginDescription> found;
    if (name == "VST3")
    {
        format.findAllTypesForFile (found, VESSMOR_VST3_BUNDLE);
    }
    else
    {
        const auto folder = juce::File (VESSMOR_LV2_BUNDLE).getParentDirectory();
        format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);
        format.findAllTypesForFile (found, VESSMOR_LV2_URI);
    }
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format, const std::string& name)
{
    const auto found = scan (format, name);
    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 256, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// The host-visible parameters of the plug-in in the product's order, without the bypass and
// program parameters a wrapper adds. JUCE's LV2 host lists parameters by URI, so look them up
// by name.
juce::Array<juce::AudioProcessorParameter*> productParameters (juce::AudioPluginInstance& plugin)
{
    const char* names[] = { "HQ", "Power", "Rate", "Depth", "Sync", "Spread", "Blend",
                            "Max Rate", "Max Depth", "Input Gain", "Output Gain", "Mix" };
    const auto addedByTheWrapper = [&plugin] (juce::AudioProcessorParameter* p)
    {
        return p == plugin.getBypassParameter() || p->getName (64) == "Program";
    };

    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* name : names)
        for (auto* p : plugin.getParameters())
            if (! addedByTheWrapper (p) && p->getName (64) == name)
                result.add (p);

    int count = 0;
    for (auto* p : plugin.getParameters())
        count += addedByTheWrapper (p) ? 0 : 1;
    return count == (int) std::size (names) ? result : juce::Array<juce::AudioProcessorParameter*>();
}
} // namespace

// Hosts sort their plug-in lists by these: both formats must say chorus / modulation.
TEST (Description, HostsFileItAsAChorus)
{
    const std::pair<const char*, const char*> cases[] = { { "VST3", "Fx|Modulation" }, { "LV2", "Chorus Plugin" } };

    for (const auto& [name, category] : cases)
    {
        auto format = makeFormat (name);
        const auto found = scan (*format, name);
        ASSERT_EQ (found.size(), 1) << name;
        EXPECT_EQ (found[0]->category, juce::String (category)) << name;
        EXPECT_FALSE (found[0]->isInstrument) << name;
    }
}

class Wrapper : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        format = makeFormat (GetParam());
        plugin = loadPlugin (*format, GetParam());
        ASSERT_NE (plugin, nullptr) << "the " << GetParam() << " binary did not load";
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (Wrapper, ShowsTheTwelveParametersWithNamesAndTexts)
{
    EXPECT_EQ (plugin->getName(), juce::String ("Vessmor"));

    const char* defaultTexts[] = { "Off", "On", "50.0 %", "50.0 %", "Off", "0.0 %", "50.0 %",
                                   "100.0 %", "100.0 %", "0.0 dB", "0.0 dB", "100.0 %" };
    const char* ids[] = { "HQ", "POWER", "RATE", "DEPTH", "SYNC", "SPREAD", "BLEND", "RMAX", "DMAX", "IGAIN", "OGAIN", "MIX" };
    const float defaults[] = { 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 1.0f / 3.0f, 1.0f / 3.0f, 0.5f, 0.5f, 1.0f };

    const auto params = productParameters (*plugin);
    ASSERT_EQ (params.size(), 12) << "twelve parameters, each under its own name";
    const bool isLv2 = std::string (GetParam()) == "LV2";
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (ids[i]);
        EXPECT_NEAR (params[i]->getValue(), defaults[i], 1.0e-6f);
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (withId, nullptr);
        if (isLv2)
        {
            // LV2 addresses parameters by URI: the plug-in's URI and the product's identifier.
            EXPECT_EQ (withId->getParameterID().fromLastOccurrenceOf (":", false, false), juce::String (ids[i]));
            EXPECT_TRUE (withId->getParameterID().contains (VESSMOR_LV2_URI));
        }
        else
        {
            // VST3 carries the texts the plug-in formats.
            EXPECT_EQ (params[i]->getText (params[i]->getValue(), 64), juce::String (defaultTexts[i]));
        }
    }
    if (! isLv2)
    {
        EXPECT_EQ (params[9]->getText (0.0f, 64), juce::String ("-24.0 dB"));
        EXPECT_EQ (params[2]->getValueForText ("25"), 0.25f);
    }
}

TEST_P (Wrapper, ProcessesAudio)
{
    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 256);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * (float) (block * 256 + i)));
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
                energy += buffer.getSample (c, i) * buffer.getSample (c, i);
            }
    }
    EXPECT_GT (energy, 1.0);
    plugin->releaseResources();
}

// A mono guitar track into a stereo chorus, as a VST3 host negotiates it.
TEST (Layouts, MonoInStereoOutThroughTheVST3Wrapper)
{
    auto format = makeFormat ("VST3");
    auto plugin = loadPlugin (*format, "VST3");
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->checkBusesLayoutSupported (layout));
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    auto params = productParameters (*plugin);
    ASSERT_EQ (params.size(), 12);
    params[5]->setValue (1.0f); // SPREAD
    plugin->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double right = 0.0, difference = 0.0;
    for (int block = 0; block < 200; ++block)
    {
        buffer.clear();
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, 0.5f * std::sin (0.05f * (float) (block * 256 + i)));
        plugin->processBlock (buffer, midi);
        if (block < 100)
            continue;
        for (int i = 0; i < 256; ++i)
        {
            right += std::pow (buffer.getSample (1, i), 2.0f);
            difference += std::pow (buffer.getSample (0, i) - buffer.getSample (1, i), 2.0f);
        }
    }
    EXPECT_GT (right, 10.0);
    EXPECT_GT (difference, 0.01 * right) << "SPREAD opens the width";
    plugin->releaseResources();
}

// The factory bank is the plug-in's program list in both formats, in the library's names.
TEST_P (Wrapper, ListsTheFactoryBankAsPrograms)
{
    auto files = juce::File (VESSMOR_FACTORY_DIR).findChildFiles (juce::File::findFiles, false, "*.bvp");
    files.sort();
    ASSERT_EQ (plugin->getNumPrograms(), files.size());

    juce::StringArray names;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        names.add (plugin->getProgramName (i));
    for (const auto& file : files)
        EXPECT_TRUE (names.contains (file.getFileNameWithoutExtension())) << file.getFileNameWithoutExtension();
}

// Choosing a program in a VST3 host applies the preset file's values: the state the plug-in
// then saves (inside JUCE's VST3 state, the component's data) is the file's sound and name.
TEST (Programs, ChoosingOneThroughTheVST3WrapperAppliesItsValues)
{
    auto format = makeFormat ("VST3");
    auto plugin = loadPlugin (*format, "VST3");
    ASSERT_NE (plugin, nullptr);

    plugin->setCurrentProgram (3);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (plugin->getCurrentProgram(), 3);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto hostState = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (hostState, nullptr);
    const auto* component = hostState->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock componentData;
    ASSERT_TRUE (componentData.fromBase64Encoding (component->getAllSubText()));
    const auto saved = juce::AudioProcessor::getXmlFromBinary (componentData.getData(), (int) componentData.getSize());
    ASSERT_NE (saved, nullptr);

    const auto preset = juce::parseXML (juce::File (VESSMOR_FACTORY_DIR).getChildFile ("03 - Slow Lush.bvp"));
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("presetName"), "03 - Slow Lush");
    for (const auto* attribute : { "Power", "Rate", "Depth", "Sync", "Spread", "Blend", "MaxRate", "MaxDepth",
                                   "InputGain", "OutputGain", "Mix" })
        EXPECT_NEAR (saved->getDoubleAttribute (attribute), preset->getDoubleAttribute (attribute), 1.0e-6) << attribute;
}

namespace
{
// The product's state document inside what a host saved. Both wrappers keep JUCE's binary
// container for it in JUCE's base64 form: VST3 within its XML, LV2 within its Turtle text.
std::unique_ptr<juce::XmlElement> productDocumentIn (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);

    juce::StringArray runs;
    juce::String run;
    for (size_t i = 0; i <= state.getSize(); ++i)
    {
        const auto c = i < state.getSize() ? (char) state[i] : ' ';
        if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '.' || c == '+')
        {
            run += c;
        }
        else if (run.isNotEmpty())
        {
            runs.add (run);
            run.clear();
        }
    }

    for (const auto& candidate : runs)
    {
        juce::MemoryBlock data;
        if (candidate.containsChar ('.') && data.fromBase64Encoding (candidate))
            if (auto document = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize()))
                if (document->hasTagName ("Vessmor_Preset"))
                    return document;
    }
    return {};
}

// The host's own index of a program: JUCE's LV2 host lists them in an order of its own.
int hostIndexOf (juce::AudioPluginInstance& plugin, const juce::String& programName)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == programName)
            return i;
    return -1;
}
} // namespace

// A program chosen through the host is part of the project: the re-opened project has it as
// the current program, and choosing another one, "00 - INIT" included, applies it.
TEST_P (Wrapper, TheChosenProgramSurvivesSaveAndRestore)
{
    // Chooses a program in the host; what the plug-in then saves is that program's sound.
    const auto choose = [] (juce::AudioPluginInstance& instance, const char* name, int program, double depth)
    {
        instance.setCurrentProgram (hostIndexOf (instance, name));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        const auto saved = productDocumentIn (instance);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("presetName"), name);
        EXPECT_EQ (saved->getIntAttribute ("program", -2), program);
        EXPECT_NEAR (saved->getDoubleAttribute ("Depth"), depth, 1.0e-6);
    };
    choose (*plugin, "05 - True Vibrato", 5, 0.4);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto reopened = loadPlugin (*format, GetParam());
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (state.getData(), (int) state.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto restored = productDocumentIn (*reopened);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getIntAttribute ("program", -2), 5);
    if (std::string (GetParam()) == "VST3")
        EXPECT_EQ (reopened->getCurrentProgram(), 5) << "the host's program selector";

    choose (*reopened, "00 - INIT", 0, 0.5);
}

TEST_P (Wrapper, StateRoundTripsThroughTheWrapper)
{
    auto params = productParameters (*plugin);
    ASSERT_EQ (params.size(), 12);
    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    params[3]->setValueNotifyingHost (0.8f);  // Depth
    params[5]->setValueNotifyingHost (0.25f); // Spread

    // LV2 delivers control values to the plug-in when it runs, as a playing DAW would.
    plugin->processBlock (buffer, midi);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 8u);

    auto other = loadPlugin (*format, GetParam());
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());

    // LV2 plug-ins report restored values to the host from their next run.
    other->prepareToPlay (48000.0, 256);
    other->processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The restored plug-in saves exactly what the first one saved, and that is not the
    // default state.
    juce::MemoryBlock again, fresh;
    other->getStateInformation (again);
    EXPECT_EQ (again, state);
    loadPlugin (*format, GetParam())->getStateInformation (fresh);
    EXPECT_NE (fresh, state);

    if (std::string (GetParam()) == "VST3")
    {
        // VST3 hosts also read the values straight back from the controller.
        const auto restored = productParameters (*other);
        EXPECT_NEAR (restored[3]->getValue(), 0.8f, 1.0e-6f);
        EXPECT_NEAR (restored[5]->getValue(), 0.25f, 1.0e-6f);
        EXPECT_NEAR (restored[2]->getValue(), 0.5f, 1.0e-6f);
    }
}

namespace
{
// Runs the plug-in as a playing host would: a sine in, the output kept, the message loop
// turning between blocks.
juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, int numBlocks)
{
    juce::AudioBuffer<float> all (2, numBlocks * 256), buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < numBlocks; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * (float) (block * 256 + i) + (float) c));
        plugin.processBlock (buffer, midi);
        all.copyFrom (0, block * 256, buffer, 0, 0, 256);
        all.copyFrom (1, block * 256, buffer, 1, 0, 256);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return all;
}

// Largest difference from the input sine over the last `numSamples` samples played.
float distanceFromInput (const juce::AudioBuffer<float>& out, int numSamples)
{
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = out.getNumSamples() - numSamples; i < out.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (out.getSample (c, i) - 0.5f * std::sin (0.05f * (float) i + (float) c)));
    return worst;
}
} // namespace

struct HostSetCase
{
    const char* format;
    bool beforePrepare;
    int parameter; // index in the product's order
    float value;
};

class HostSetsParameter : public ::testing::TestWithParam<HostSetCase> {};

TEST_P (HostSetsParameter, ValueSurvivesActivationIsHeardAndSaved)
{
    // Mix 0 or Power 0 make the pedal pass the input untouched: easy to hear.
    const auto& c = GetParam();
    auto format = makeFormat (c.format);
    auto plugin = loadPlugin (*format, c.format);
    ASSERT_NE (plugin, nullptr);
    auto params = productParameters (*plugin);
    ASSERT_EQ (params.size(), 12);

    if (c.beforePrepare)
        params[c.parameter]->setValueNotifyingHost (c.value);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    plugin->prepareToPlay (48000.0, 256);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    if (! c.beforePrepare)
        params[c.parameter]->setValueNotifyingHost (c.value);

    const auto out = play (*plugin, 60);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_NEAR (params[c.parameter]->getValue(), c.value, 1.0e-6f) << "the host's own view";
    EXPECT_LT (distanceFromInput (out, 4096), 1.0e-5f) << "the plug-in plays the value the host set";

    // What the host saves brings the same sound back in a new instance.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto other = loadPlugin (*format, c.format);
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());
    other->prepareToPlay (48000.0, 256);
    EXPECT_LT (distanceFromInput (play (*other, 60), 4096), 1.0e-5f) << "the saved state";
}

INSTANTIATE_TEST_SUITE_P (Hosts, HostSetsParameter, ::testing::Values (
    HostSetCase { "VST3", true, 11, 0.0f },  HostSetCase { "VST3", false, 11, 0.0f },
    HostSetCase { "VST3", true, 1, 0.0f },   HostSetCase { "VST3", false, 1, 0.0f },
    HostSetCase { "LV2", true, 11, 0.0f },   HostSetCase { "LV2", false, 11, 0.0f },
    HostSetCase { "LV2", true, 1, 0.0f },    HostSetCase { "LV2", false, 1, 0.0f }),
    [] (const ::testing::TestParamInfo<HostSetCase>& info)
    {
        return std::string (info.param.format) + (info.param.beforePrepare ? "_before_prepare_" : "_after_prepare_")
             + (info.param.parameter == 11 ? "Mix" : "Power");
    });

TEST_P (Wrapper, HQSetByTheHostReportsItsLatency)
{
    auto params = productParameters (*plugin);
    ASSERT_EQ (params.size(), 12);
    plugin->prepareToPlay (48000.0, 256);
    params[0]->setValueNotifyingHost (1.0f);
    play (*plugin, 20);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    play (*plugin, 2); // LV2 reports latency through a port written as the plug-in runs
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_NEAR (params[0]->getValue(), 1.0f, 1.0e-6f);
    EXPECT_GT (plugin->getLatencySamples(), 0);

    // A project saved with HQ knows its latency as soon as it is prepared.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto other = loadPlugin (*format, GetParam());
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    other->prepareToPlay (48000.0, 256);
    if (std::string (GetParam()) == "LV2")
        play (*other, 1); // an LV2 host reads the latency port after the first run
    EXPECT_EQ (other->getLatencySamples(), plugin->getLatencySamples());
}

// A VST3 host's bypass in HQ keeps the latency the plug-in reports: the track does not move.
TEST (Bypass, TheVST3HostsBypassKeepsTheReportedLatency)
{
    auto format = makeFormat ("VST3");
    auto plugin = loadPlugin (*format, "VST3");
    ASSERT_NE (plugin, nullptr);
    auto params = productParameters (*plugin);
    ASSERT_EQ (params.size(), 12);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    params[0]->setValueNotifyingHost (1.0f); // HQ
    plugin->prepareToPlay (48000.0, 256);
    play (*plugin, 4);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const auto latency = plugin->getLatencySamples();
    EXPECT_GT (latency, 0);

    bypass->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int heardAt = -1;
    for (int block = 0; block < 8 && heardAt < 0; ++block)
    {
        buffer.clear();
        if (block == 2)
            buffer.setSample (0, 100, 1.0f);
        plugin->processBlock (buffer, midi);
        for (int i = 0; i < 256; ++i)
            if (buffer.getSample (0, i) == 1.0f)
                heardAt = (block - 2) * 256 + i - 100;
    }
    EXPECT_EQ (heardAt, latency);
}

TEST_P (Wrapper, NonFiniteHostValuesNeverReachTheSound)
{
    auto params = productParameters (*plugin);
    ASSERT_EQ (params.size(), 12);
    plugin->prepareToPlay (48000.0, 256);
    for (auto* p : params)
        p->setValue (std::numeric_limits<float>::quiet_NaN());
    const auto out = play (*plugin, 40);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << i;
    EXPECT_GT (out.getRMSLevel (0, 0, out.getNumSamples()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (Formats, Wrapper, ::testing::Values ("VST3", "LV2"));
