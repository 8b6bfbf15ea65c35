/*
 * Covers how the editor's refresh tick copies parameter values into the controls, and how the
 * controls' gestures write values back. Refresh tests set parameters directly, run tick, and check
 * that the controls follow while nothing is reported to the host or marked as modified. Gesture
 * tests drive buttons, knobs and listener callbacks, then check the parameter values, the host's
 * begin, change and end records, and the preset's modified mark. A final group checks the logo
 * menu's web items and the About item.
 */
#include "EditorTestSupport.h"

using namespace brevane;
using vessmor::test::EditorFixture;

namespace
{
using EditorRefresh = EditorFixture;

// Runs one refresh the way the editor's timer would, without waiting 50 ms.
void tick (VessmorAudioProcessorEditor& editor) { editor.timerCallback(); }

TEST_F (EditorRefresh, TheFirstPaintShowsTheValuesBeforeAnyTick)
{
    // No dark lamp, knobs at zero or empty discs for the first tick's 50 ms.
    closeEditor();
    parameter (kDepth).setValue (0.7f);
    parameter (kSpread).setValue (0.4f);
    parameter (kHQ).setValue (1.0f);
    openEditor();

    auto& pedal = window().getPedal();
    EXPECT_EQ (pedal.getLamp().getFrameIndex(), 1) << "POWER is on by default";
    // Rate and mix are not set above, so 0.5 and 1.0 are the values they start with.
    EXPECT_DOUBLE_EQ (pedal.getRateKnob().getValue(), 0.5f);
    EXPECT_DOUBLE_EQ (pedal.getDepthKnob().getValue(), 0.7f);
    EXPECT_DOUBLE_EQ (window().getStripKnob (layout::stripSpread).getValue(), 0.4f);
    EXPECT_DOUBLE_EQ (window().getStripKnob (layout::stripMix).getValue(), 1.0f);
    EXPECT_TRUE (window().getHqButton().getToggleState());
}

TEST_F (EditorRefresh, AutomationMovesEveryControlWithoutWritingBack)
{
    // Values a host might send, as plain parameter writes.
    const std::pair<ParameterIndex, float> values[] = {
        { kRate, 0.8f }, { kDepth, 0.2f }, { kPower, 0.0f }, { kInputGain, 0.25f }, { kOutputGain, 0.75f },
        { kMix, 0.4f }, { kSpread, 0.6f }, { kBlend, 0.3f }, { kMaxRate, 0.9f }, { kMaxDepth, 0.1f },
        { kSync, 1.0f }, { kHQ, 1.0f },
    };
    for (const auto& [index, value] : values)
        parameter (index).setValue (value);

    // The record is cleared after the writes, so only what the tick itself reports is counted.
    host.changed.clear();
    tick (*editor);

    auto& w = window();
    auto& pedal = w.getPedal();
    EXPECT_DOUBLE_EQ (pedal.getRateKnob().getValue(), 0.8f);
    EXPECT_DOUBLE_EQ (pedal.getDepthKnob().getValue(), 0.2f);
    EXPECT_DOUBLE_EQ (pedal.getLamp().getValue(), 0.0);
    EXPECT_DOUBLE_EQ (w.getStripKnob (layout::stripIn).getValue(), 0.25f);
    EXPECT_DOUBLE_EQ (w.getStripKnob (layout::stripOut).getValue(), 0.75f);
    EXPECT_DOUBLE_EQ (w.getStripKnob (layout::stripMix).getValue(), 0.4f);
    EXPECT_DOUBLE_EQ (w.getStripKnob (layout::stripSpread).getValue(), 0.6f);
    EXPECT_DOUBLE_EQ (w.getStripKnob (layout::stripBlend).getValue(), 0.3f);
    EXPECT_DOUBLE_EQ (w.getStripKnob (layout::stripMaxRate).getValue(), 0.9f);
    EXPECT_DOUBLE_EQ (w.getStripKnob (layout::stripMaxDepth).getValue(), 0.1f);
    EXPECT_TRUE (w.getSyncButton().getToggleState());
    EXPECT_TRUE (w.getHqButton().getToggleState());

    // The refresh must neither report changes nor start gestures, or host automation would feed
    // back into itself.
    EXPECT_TRUE (host.changed.isEmpty());
    EXPECT_TRUE (host.begun.isEmpty());
    EXPECT_FLOAT_EQ (parameter (kRate).getValue(), 0.8f);
    // Showing new values is not a user edit, so the preset stays unmarked.
    EXPECT_FALSE (w.getPresetMenu().getLibrary().isModifiedMarkShown());
    EXPECT_FALSE (processor->isPresetModified());

    // Captions keep their names while nobody touches the knobs.
    EXPECT_EQ (w.getCaption (layout::stripSpread).getText(), "SPREAD");
}

TEST_F (EditorRefresh, FirstTickShowsThePresetAHostRestoredJustAfterCreation)
{
    // The fixture opens the editor straight after creating the processor.
    ASSERT_TRUE (window().isReselectPending());
    vessmor_test::nameTheSound (*processor, "Host Restored");

    tick (*editor);
    EXPECT_FALSE (window().isReselectPending());
    EXPECT_EQ (window().getCurrentPresetName(), "Host Restored");
    EXPECT_EQ (window().getPresetMenu().getLibrary().getShownText(), "Host Restored");

    // Only once: later name changes come through preset loads, not the refresh.
    vessmor_test::nameTheSound (*processor, "Later");
    tick (*editor);
    EXPECT_EQ (window().getCurrentPresetName(), "Host Restored");
}

TEST_F (EditorRefresh, LampIsLitOnlyWithPowerFullyOn)
{
    // The lamp is lit only at exactly 1.0; 0.99 already shows frame 0.
    const std::pair<float, int> cases[] = { { 1.0f, 1 }, { 0.99f, 0 }, { 0.0f, 0 } };
    for (const auto& [power, frame] : cases)
    {
        parameter (kPower).setValue (power);
        tick (*editor);
        EXPECT_EQ (window().getPedal().getLamp().getFrameIndex(), frame) << power;
    }
}

TEST_F (EditorRefresh, SwitchButtonsAgreeWithTheParameterTextsAtHalf)
{
    // The switches treat 0.5 as on and 0.49 as off, the same threshold at which the parameter's
    // text reads "On".
    for (const auto [value, on] : { std::pair { 0.5f, true }, { 0.49f, false } })
    {
        parameter (kHQ).setValue (value);
        parameter (kSync).setValue (value);
        tick (*editor);
        EXPECT_EQ (window().getHqButton().getToggleState(), on) << value;
        EXPECT_EQ (window().getSyncButton().getToggleState(), on) << value;
        EXPECT_EQ (parameter (kSync).getCurrentValueAsText(), on ? "On" : "Off");
    }
}

TEST_F (EditorRefresh, CaptionShowsTheValueWhileTheKnobShowsIt)
{
    auto& knob = window().getStripKnob (layout::stripOut);
    parameter (kOutputGain).setValue (1.0f);
    knob.showValue = true;
    tick (*editor);
    // While showValue is set, the caption shows the parameter's text for its value, and it returns
    // to "OUT" once the flag clears.
    EXPECT_EQ (window().getCaption (layout::stripOut).getText(), parameter (kOutputGain).getText (1.0f, 2));
    EXPECT_NE (window().getCaption (layout::stripOut).getText(), "OUT");

    knob.showValue = false;
    tick (*editor);
    EXPECT_EQ (window().getCaption (layout::stripOut).getText(), "OUT");
}

//==============================================================================
using EditorGestures = EditorFixture;

TEST_F (EditorGestures, RandomiseMovesOnlyUnlockedRandomisableParameters)
{
    // Locking depth tests that a lock keeps a parameter still even when it could be randomised.
    parameter (kDepth).locked = true;
    std::array<float, kNumParameters> before {};
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = processor->parameters[i]->getValue();

    // Same seed for a reference draw: one number per parameter, locked ones included.
    window().getRandom().setSeed (1234);
    juce::Random reference (1234);
    static_cast<juce::Button&> (window().getRandButton()).triggerClick();
    // The preset is marked only once the randomise has run, so the test waits for that before
    // reading values.
    ASSERT_TRUE (vessmor::test::dispatchUntil ([this] { return processor->isPresetModified(); }));

    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto drawn = reference.nextFloat();
        const auto* p = processor->parameters[i];
        // For example, depth is locked, so it keeps its old value even though a number was drawn
        // for it.
        const bool shouldMove = ! p->locked && p->randomisable;
        EXPECT_FLOAT_EQ (p->getValue(), shouldMove ? drawn : before[i]) << p->getName (20);
    }

    // These six must not move: depth because of its lock, and the rest because they are expected
    // to be non-randomisable.
    for (auto index : { kHQ, kPower, kInputGain, kOutputGain, kMix, kDepth })
        EXPECT_FLOAT_EQ (parameter (index).getValue(), before[(size_t) index]);

    EXPECT_TRUE (processor->isPresetModified());
    EXPECT_TRUE (window().getPresetMenu().getLibrary().isModifiedMarkShown());
}

TEST_F (EditorGestures, HqButtonClickSetsHqFromItsToggleStateWithoutGesture)
{
    auto& hq = static_cast<juce::Button&> (window().getHqButton());
    const auto first = parameter (kHQ).getValue();

    hq.triggerClick();
    ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return host.changed.size() == 1; }));
    // HQ flips from its old value: above 0.5 it goes to 0, otherwise to 1.
    EXPECT_FLOAT_EQ (parameter (kHQ).getValue(), first > 0.5f ? 0.0f : 1.0f);

    hq.triggerClick();
    ASSERT_TRUE (vessmor::test::dispatchUntil ([&] { return host.changed.size() == 2; }));
    EXPECT_FLOAT_EQ (parameter (kHQ).getValue(), first);
    // The HQ click writes two plain changes and opens no begin/end gesture.
    EXPECT_TRUE (host.begun.isEmpty());
    EXPECT_EQ (host.changed.size(), 2);
}

TEST_F (EditorGestures, SyncClickFlipsTheParameterNotTheButtonInOneGestureEach)
{
    auto& sync = window().getSyncButton();

    // The button may be out of step with the parameter; the click flips the parameter.
    parameter (kSync).setValue (1.0f);
    // The button already shows on, yet the click turns the parameter from 1 to 0. The new value
    // comes from the parameter, not from the button's toggle state.
    sync.setToggleState (true, juce::dontSendNotification);
    window().buttonClicked (&sync);
    EXPECT_FLOAT_EQ (parameter (kSync).getValue(), 0.0f);

    window().buttonClicked (&sync);
    EXPECT_FLOAT_EQ (parameter (kSync).getValue(), 1.0f);

    // Each click is its own begin/end pair on the sync parameter.
    EXPECT_EQ (host.begun, juce::Array<int> ({ (int) kSync, (int) kSync }));
    EXPECT_EQ (host.ended, juce::Array<int> ({ (int) kSync, (int) kSync }));
    EXPECT_TRUE (processor->isPresetModified());
    EXPECT_TRUE (window().getPresetMenu().getLibrary().isModifiedMarkShown());
}

TEST_F (EditorGestures, StripKnobDragIsOneGestureAndMarksThePreset)
{
    auto& knob = window().getStripKnob (layout::stripMix);
    window().sliderDragStarted (&knob);
    // The synchronous notification makes the value reach the listener between the drag start and
    // the drag end.
    knob.setValue (0.25, juce::sendNotificationSync);
    window().sliderDragEnded (&knob);

    EXPECT_FLOAT_EQ (parameter (kMix).getValue(), 0.25f);
    EXPECT_EQ (host.begun, juce::Array<int> ({ (int) kMix }));
    EXPECT_EQ (host.ended, juce::Array<int> ({ (int) kMix }));
    // The knob keeps showing its value after the drag, so the caption shows the value until the
    // flag is cleared.
    EXPECT_TRUE (knob.showValue);
    EXPECT_TRUE (processor->isPresetModified());
}

TEST_F (EditorGestures, PedalKnobDragStartMarksThePresetButOtherMessagesDoNot)
{
    // Only the drag-start message marks the preset; other pedal messages, such as this one, leave
    // it unmarked.
    window().actionListenerCallback ("paramUpdated");
    EXPECT_FALSE (processor->isPresetModified());

    window().actionListenerCallback (BV_VessmorUI::dragStartMessage);
    EXPECT_TRUE (processor->isPresetModified());
    EXPECT_TRUE (window().getPresetMenu().getLibrary().isModifiedMarkShown());
}

TEST_F (EditorGestures, PedalRateKnobWritesRateInsideAGesture)
{
    auto& pedal = window().getPedal();
    auto& rate = pedal.getRateKnob();
    pedal.sliderDragStarted (&rate);
    rate.setValue (0.7, juce::sendNotificationSync);
    pedal.sliderDragEnded (&rate);

    EXPECT_FLOAT_EQ (parameter (kRate).getValue(), 0.7f);
    EXPECT_EQ (host.begun, juce::Array<int> ({ (int) kRate }));
    EXPECT_EQ (host.ended, juce::Array<int> ({ (int) kRate }));
}

TEST_F (EditorGestures, FootswitchTogglesPowerAndTheLampFollowsOnTheNextTick)
{
    auto& pedal = window().getPedal();
    parameter (kPower).setValue (1.0f);

    // The footswitch writes power at once, but the lamp changes only on the next tick.
    pedal.buttonClicked (&pedal.getFootswitch());
    EXPECT_FLOAT_EQ (parameter (kPower).getValue(), 0.0f);
    tick (*editor);
    EXPECT_EQ (pedal.getLamp().getFrameIndex(), 0);

    pedal.buttonClicked (&pedal.getFootswitch());
    EXPECT_FLOAT_EQ (parameter (kPower).getValue(), 1.0f);
    tick (*editor);
    EXPECT_EQ (pedal.getLamp().getFrameIndex(), 1);

    // Each footswitch press begins a gesture on power.
    EXPECT_EQ (host.begun, juce::Array<int> ({ (int) kPower, (int) kPower }));
}

TEST_F (EditorGestures, UnlockAllFromOneControlClearsEveryLockWithinOneTick)
{
    parameter (kRate).locked = true;
    parameter (kMix).locked = true;
    parameter (kBlend).locked = true;
    // One parameter's unlock-all request, read during a tick, clears every lock and every request
    // flag.
    parameter (kMix).unlockAllRequest = true;

    tick (*editor);

    for (auto* p : processor->parameters)
    {
        EXPECT_FALSE (p->locked) << p->getName (20);
        EXPECT_FALSE (p->unlockAllRequest) << p->getName (20);
    }
}

TEST_F (EditorGestures, LocksStayWithoutAnUnlockRequest)
{
    parameter (kRate).locked = true;
    // Without a request, a tick leaves locks as they are.
    tick (*editor);
    EXPECT_TRUE (parameter (kRate).locked);
}

//==============================================================================
struct WebItemCase
{
    int itemId;
    const char* address;
};

class EditorWebItems : public EditorFixture, public ::testing::WithParamInterface<WebItemCase> {};

// Choosing the same item twice must open its page twice through the dialog service, with nothing
// cached or skipped.
TEST_P (EditorWebItems, OpenThroughTheDialogServiceEveryTimeTheyAreChosen)
{
    window().performLogoMenuItem (GetParam().itemId);
    window().performLogoMenuItem (GetParam().itemId);
    EXPECT_EQ (dialogs.webPages, juce::StringArray ({ GetParam().address, GetParam().address }));
}

INSTANTIATE_TEST_SUITE_P (EditorGestures, EditorWebItems, ::testing::Values (
    WebItemCase { BV_Plugin_Window::visitWebsite, "https://brevane.audio" },
    WebItemCase { BV_Plugin_Window::openManual, "https://brevane.audio/manuals/Brevane_Vessmor_Manual.pdf" },
    WebItemCase { BV_Plugin_Window::youTube, "https://brevane.audio/youtube" },
    WebItemCase { BV_Plugin_Window::facebookPage, "https://brevane.audio/facebook" },
    WebItemCase { BV_Plugin_Window::facebookGroup, "https://brevane.audio/facebook-group" },
    WebItemCase { BV_Plugin_Window::userArea, "https://brevane.audio/user-area" }));

TEST_F (EditorGestures, AboutItemShowsTheAboutBoxOverTheWholeWindow)
{
    // The About box starts hidden. The menu item must show it over the full window bounds as the
    // last, topmost child, without opening a web page.
    auto& about = static_cast<juce::Component&> (window().getAboutBox());
    EXPECT_FALSE (about.isVisible());
    window().performLogoMenuItem (BV_Plugin_Window::about);
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getBounds(), window().getLocalBounds());
    EXPECT_EQ (window().getIndexOfChildComponent (&about), window().getNumChildComponents() - 1);
    EXPECT_TRUE (dialogs.webPages.isEmpty());
}
} // namespace
