/*
 * Checks the parameters a host sees against a table written in this file, then the processor's
 * mapping between normalised values, real values, display texts and typed texts, including sync
 * divisions. Further tests cover what a change sets off: the processor's change flags, a
 * parameter-info notice delivered through the message loop, and non-finite values being refused.
 * Each test builds its own processor, so none depends on another's state.
 */
#include "MessageLoop.h"
#include "ProcessorTestUtils.h"

#include "dsp/BV_ControlMapping.h"

#include <gtest/gtest.h>
#include <limits>

using namespace brevane;

namespace
{
// The continuous parameters expect INT_MAX steps, JUCE's default for a parameter without steps;
// normalisedDefault is relative to the range, so RMAX's 1/3 is (100 - 50) / (200 - 50).
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float start, end, normalisedDefault;
    int steps;
    bool discrete, meta;
};

// What a host must see, written out independently of the product's own table.
const ExpectedParameter expectedParameters[] = {
    { "HQ",     "HQ",          0,   1,   0.0f,         2,          true,  false },
    { "POWER",  "Power",       0,   1,   1.0f,         2,          true,  false },
    { "RATE",   "Rate",        0,   100, 0.5f,         2147483647, false, false },
    { "DEPTH",  "Depth",       0,   100, 0.5f,         2147483647, false, false },
    { "SYNC",   "Sync",        0,   1,   0.0f,         2,          true,  true  },
    { "SPREAD", "Spread",      0,   100, 0.0f,         2147483647, false, false },
    { "BLEND",  "Blend",       0,   100, 0.5f,         2147483647, false, false },
    { "RMAX",   "Max Rate",    50,  200, 1.0f / 3.0f,  2147483647, false, false },
    { "DMAX",   "Max Depth",   50,  200, 1.0f / 3.0f,  2147483647, false, false },
    { "IGAIN",  "Input Gain",  -24, 24,  0.5f,         2147483647, false, false },
    { "OGAIN",  "Output Gain", -24, 24,  0.5f,         2147483647, false, false },
    { "MIX",    "Mix",         0,   100, 1.0f,         2147483647, false, false },
};
} // namespace

TEST (ParameterModel, HostSeesTheTwelveParametersInTableOrder)
{
    VessmorAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 12);

    for (int i = 0; i < 12; ++i)
    {
        const auto& e = expectedParameters[i];
        SCOPED_TRACE (e.id);
        // Each entry must be a BV_NewFloatParameter, or the rest of this iteration is skipped.
        auto* param = dynamic_cast<BV_NewFloatParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), juce::String (e.id));
        EXPECT_EQ (param->getName (100), juce::String (e.name));
        // A host asking for a two-character name still gets the whole name.
        EXPECT_EQ (param->getName (2), juce::String (e.name)) << "length limit is ignored";
        EXPECT_EQ (param->getRange().start, e.start);
        EXPECT_EQ (param->getRange().end, e.end);
        EXPECT_FLOAT_EQ (param->getDefaultValue(), e.normalisedDefault);
        EXPECT_FLOAT_EQ (param->getValue(), e.normalisedDefault) << "constructed at its default";
        EXPECT_EQ (param->getNumSteps(), e.steps);
        EXPECT_EQ (param->isDiscrete(), e.discrete);
        EXPECT_FALSE (param->isBoolean());
        EXPECT_EQ (param->isMetaParameter(), e.meta);
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isOrientationInverted());
        EXPECT_TRUE (param->getLabel().isEmpty());
        EXPECT_FALSE (param->locked);
    }
}

TEST (ParameterModel, RandomisableAndNamedLookups)
{
    VessmorAudioProcessor p;
    // These five stay fixed when a preset is randomised; every other parameter is randomisable.
    const std::set<juce::String> fixed { "HQ", "POWER", "IGAIN", "OGAIN", "MIX" };
    for (auto* param : p.parameters)
        EXPECT_EQ (param->randomisable.load(), fixed.count (param->getParameterID()) == 0) << param->getParameterID();

    // Only three parameters can be found by name; Mix is not one of them.
    ASSERT_EQ (p.parametersByName.size(), 3u);
    EXPECT_EQ (p.getParameterByName ("Power"), p.parameters[kPower]);
    EXPECT_EQ (p.getParameterByName ("Rate"), p.parameters[kRate]);
    EXPECT_EQ (p.getParameterByName ("Depth"), p.parameters[kDepth]);
    EXPECT_EQ (p.getParameterByName ("Mix"), nullptr);
}

TEST (ParameterModel, DefaultRealValuesAndRounding)
{
    VessmorAudioProcessor p;
    EXPECT_FLOAT_EQ (p.parameters[kMaxRate]->getRealValue(), 100.0f);
    EXPECT_FLOAT_EQ (p.parameters[kInputGain]->getRealValue(), 0.0f);
    // 0.506 of 0 to 100 is 50.6, which rounds to 51.
    p.parameters[kDepth]->setValueNotifyingHost (0.506f);
    EXPECT_EQ (p.parameters[kDepth]->getRealValueRounded(), 51);
    p.parameters[kDepth]->setValueNotifyingHost (1.7f);
    EXPECT_FLOAT_EQ (p.parameters[kDepth]->getValue(), 1.7f) << "stored unclamped";
    EXPECT_FLOAT_EQ (p.parameters[kDepth]->getRealValue(), 100.0f) << "clamped where a real value is derived";
}

struct TextCase
{
    int index;
    float normalised;
    bool syncOn;
    const char* expected;
};

class ParameterText : public ::testing::TestWithParam<TextCase> {};

TEST_P (ParameterText, GetText)
{
    const auto& c = GetParam();
    VessmorAudioProcessor p;
    // With SYNC on, RATE's text becomes a division name instead of a percent.
    if (c.syncOn)
        p.parameters[kSync]->setValueNotifyingHost (1.0f);
    EXPECT_EQ (p.parameters[(size_t) c.index]->getText (c.normalised, 1024), juce::String (c.expected));
}

// Gains map 0..1 to -24..24 dB: 0.36458334 gives -24 + 17.5 = -6.5, and 0.4999 gives about -0.005,
// shown as 0.0. SYNC reads as on from 0.5.
INSTANTIATE_TEST_SUITE_P (Cases, ParameterText, ::testing::Values (
    TextCase { kHQ, 0.0f, false, "Off" },
    TextCase { kPower, 1.0f, false, "On" },
    TextCase { kSync, 0.5f, false, "On" },
    TextCase { kSync, 0.49f, false, "Off" },
    TextCase { kRate, 0.5f, false, "50.0 %" },
    TextCase { kRate, 0.5f, true, "1/1t" },   // default RATE: trunc (0.5 * 26) = 13
    TextCase { kRate, 0.0f, true, "32x" },    // the division the argument selects
    TextCase { kRate, 16.5f / 26.0f, true, "1/4" },
    TextCase { kDepth, 0.1234f, false, "12.3 %" },
    TextCase { kDepth, 0.0125f, false, "1.3 %" },  // halves away from zero
    TextCase { kInputGain, 0.0f, false, "-24.0 dB" },
    TextCase { kInputGain, 0.5f, false, "0.0 dB" },
    TextCase { kOutputGain, 0.36458334f, false, "-6.5 dB" },
    TextCase { kOutputGain, 0.4999f, false, "0.0 dB" }, // never "-0.0"
    TextCase { kMaxRate, 1.0f, false, "200.0 %" },
    TextCase { kMaxDepth, 0.0f, false, "50.0 %" },
    TextCase { kMix, 1.0f, false, "100.0 %" },
    TextCase { kMix, 1.5f, false, "100.0 %" }));

TEST (ParameterModel, SyncDivisionNamesFollowRate)
{
    VessmorAudioProcessor p;
    p.parameters[kSync]->setValueNotifyingHost (1.0f);
    // The index is the truncation of value × 26: 1.0 gives 26, the last name; 0.999 gives 25.97,
    // so 25; 10/26 + 0.001 gives 10.
    const std::pair<float, const char*> cases[] = { { 0.0f, "32x" }, { 1.0f, "1/32t" }, { 0.999f, "1/32" },
                                                    { 16.5f / 26.0f, "1/4" }, { 10.0f / 26.0f + 0.001f, "1/1" } };
    for (const auto& [rate, name] : cases)
    {
        p.parameters[kRate]->setValueNotifyingHost (rate);
        p.updateEngineParameters();
        EXPECT_EQ (p.parameters[kRate]->getCurrentValueAsText(), juce::String (name)) << rate;
    }

    // 27 names, from index 0 to 26, in the order getSyncName returns them.
    const char* allNames = "32x|16x|8x|7x|6x|5x|4x|3x|2x|1/1d|1/1|1/2d|1/2|1/1t|1/4d|1/2t|1/4|1/8d|1/4t|1/8|1/16d|1/8t|1/16|1/32d|1/16t|1/32|1/32t";
    const auto names = juce::StringArray::fromTokens (allNames, "|", "");
    ASSERT_EQ (names.size(), 27);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (p.getSyncName (i), names[i]);
}

struct ValueForTextCase
{
    int index;
    const char* text;
    float expected;
};

class ParameterValueForText : public ::testing::TestWithParam<ValueForTextCase> {};

TEST_P (ParameterValueForText, ParsesAndClamps)
{
    const auto& c = GetParam();
    VessmorAudioProcessor p;
    EXPECT_FLOAT_EQ (p.parameters[(size_t) c.index]->getValueForText (c.text), c.expected) << c.text;
}

// Texts are clamped to the range: RATE "150" gives 1, IGAIN "-6" gives (-6 + 24) / 48 = 0.375, and
// an unreadable text reads as 0, so a gain gets 0.5 and RMAX clamps to 50, giving 0.
INSTANTIATE_TEST_SUITE_P (Cases, ParameterValueForText, ::testing::Values (
    ValueForTextCase { kPower, "On", 1.0f },
    ValueForTextCase { kPower, "Off", 0.0f },
    ValueForTextCase { kHQ, "On", 1.0f },
    ValueForTextCase { kSync, "Off", 0.0f },
    ValueForTextCase { kRate, "150", 1.0f },
    ValueForTextCase { kRate, "-5", 0.0f },
    ValueForTextCase { kRate, "25 %", 0.25f },
    ValueForTextCase { kRate, "1/4", 0.01f },     // division names read as their leading number
    ValueForTextCase { kInputGain, "abc", 0.5f },
    ValueForTextCase { kInputGain, "-6", 0.375f },
    ValueForTextCase { kOutputGain, "1e999", 0.5f }, // not finite: read as 0
    ValueForTextCase { kMaxRate, "abc", 0.0f },
    ValueForTextCase { kMaxDepth, "125", 0.5f },
    ValueForTextCase { kMix, "  50", 0.5f }));

TEST (ParameterModel, ChangesRaiseTheProcessorFlags)
{
    VessmorAudioProcessor p;
    // Both flags are cleared first, so only the changes below can raise them; DEPTH raises only
    // the general one.
    p.parametersChanged = false;
    p.spreadChanged = false;

    p.parameters[kDepth]->setValueNotifyingHost (0.3f);
    EXPECT_TRUE (p.parametersChanged);
    EXPECT_FALSE (p.spreadChanged);

    p.parameters[kSpread]->setValueNotifyingHost (0.3f);
    EXPECT_TRUE (p.spreadChanged);
}

TEST (ParameterModel, SyncDivisionTextsRoundTrip)
{
    // What a host's automation lane shows while SYNC is on, it can type back.
    VessmorAudioProcessor p;
    p.parameters[kSync]->setValueNotifyingHost (1.0f);
    auto& rate = *p.parameters[kRate];
    const auto& names = syncDivisionNames();
    for (int i = 0; i < (int) names.size(); ++i)
    {
        // Each entry gives its characters and length rather than a terminated string, so the
        // juce::String is built from both.
        const juce::String name (names[(size_t) i].data(), names[(size_t) i].size());
        const auto v = rate.getValueForText (name);
        // The typed name must select its own index and give back the same text, or a host's
        // automation lane could not round-trip it.
        EXPECT_EQ (syncIndexFor (v), i) << name;
        EXPECT_EQ (rate.getText (v, 64), name);
    }
    EXPECT_FLOAT_EQ (rate.getValueForText ("25"), 0.25f) << "numbers still read as percent";
}

TEST (ParameterModel, SyncChangeAsksTheHostToReReadTextsFromTheMessageThread)
{
    struct Recorder : juce::AudioProcessorListener
    {
        std::vector<int> changedIndexes;
        int infoChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changedIndexes.push_back (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { infoChanges += details.parameterInfoChanged; }
    } recorder;

    VessmorAudioProcessor p;
    p.addListener (&recorder);
    // setValue, unlike setValueNotifyingHost, must not call listeners at once.
    p.parameters[kSync]->setValue (1.0f); // as a host automating it on the audio thread
    EXPECT_TRUE (recorder.changedIndexes.empty()) << "nothing announced from inside setValue";
    EXPECT_EQ (recorder.infoChanges, 0);

    // The notice goes out through the message loop: exactly one parameter-info change, and still
    // no per-parameter callback.
    vessmor::test::runMessageLoop (200);
    p.removeListener (&recorder);
    EXPECT_EQ (recorder.infoChanges, 1);
    EXPECT_TRUE (recorder.changedIndexes.empty());
}

TEST (ParameterModel, NonFiniteValuesNeverEnter)
{
    VessmorAudioProcessor p;
    for (auto* param : p.parameters)
    {
        // Each parameter starts from 0.25 with the flag cleared, so a NaN or infinity let in would
        // either change the value or raise the flag.
        param->setValueNotifyingHost (0.25f);
        p.parametersChanged = false;
        for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() })
            param->setValue (bad);
        EXPECT_EQ (param->getValue(), 0.25f) << param->getParameterID();
        EXPECT_FALSE (p.parametersChanged);
    }
}
