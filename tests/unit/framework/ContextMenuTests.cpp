#include "../controls/ControlsTestSupport.h"

#include "controls/BV_ImageButton.h"
#include "controls/BV_SmallControls.h"
#include "controls/FilmStripKnob.h"
#include "framework/BV_ControlContextualMenu.h"

#include <vector>

using namespace vessmor_controls_test;
using brevane::BV_ControlContextualMenu;

namespace
{
    struct MenuLine
    {
        juce::String text;
        int id;
        bool header, separator, enabled, ticked;
    };

    std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuLine> lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.push_back ({ item.text, item.itemID, item.isSectionHeader, item.isSeparator, item.isEnabled, item.isTicked });
        }
        return lines;
    }

    // The lock menu the editor's hook gives a control.
    template <typename Control>
    BV_ControlContextualMenu& lockMenuOf (Control& control)
    {
        return dynamic_cast<BV_ControlContextualMenu&> (*control.getContextMenu());
    }

    // Answers for the user: records each menu shown and keeps its result callback.
    struct MenuRecorder
    {
        template <typename Control>
        void attachTo (Control& control)
        {
            lockMenuOf (control).presenter = [this] (const juce::PopupMenu& m, const juce::PopupMenu::Options& options, std::function<void (int)> done)
            {
                shown.push_back (linesOf (m));
                target = options.getTargetComponent();
                callback = std::move (done);
            };
        }

        std::vector<std::vector<MenuLine>> shown;
        juce::Component* target = nullptr;
        std::function<void (int)> callback;
    };
}

class ContextMenuTest : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        knob = std::make_unique<brevane::FilmStripKnob> (makeStrip (128, 4, 3), &parameter (kRate), BV_ControlContextualMenu::create);
        knob->setRange (0.0, 1.0, 0.0);
        knob->setBounds (0, 0, 140, 141);
        knob->contextMenuEnabled = true;
        ownerPtr = std::make_unique<ParameterOwner> (parameter (kRate));
        knob->addListener (ownerPtr.get());
        recorder.attachTo (*knob);
    }

    void TearDown() override
    {
        if (knob != nullptr)
            knob->removeListener (ownerPtr.get());
        knob.reset();
        ParameterFixture::TearDown();
    }

    std::unique_ptr<brevane::FilmStripKnob> knob;
    std::unique_ptr<ParameterOwner> ownerPtr;
    ParameterOwner& owner() { return *ownerPtr; }
    MenuRecorder recorder;
};

TEST_F (ContextMenuTest, IsAnInvisibleChildNamedContextMenu)
{
    auto* menu = &lockMenuOf (*knob);
    EXPECT_EQ (menu->getParentComponent(), knob.get());
    EXPECT_EQ (menu->getName(), "contextMenu");
    EXPECT_TRUE (menu->isVisible());
    EXPECT_TRUE (menu->getBounds().isEmpty());
    EXPECT_EQ (menu->getParameter(), &parameter (kRate));
}

TEST_F (ContextMenuTest, ListsTheParameterThenLockAndUnlockAll)
{
    const auto lines = linesOf (lockMenuOf (*knob).buildMenu());
    ASSERT_EQ (lines.size(), 4u);
    EXPECT_TRUE (lines[0].header);
    EXPECT_EQ (lines[0].text, "Parameter: Rate");
    EXPECT_TRUE (lines[1].separator);
    EXPECT_EQ (lines[2].text, "Lock parameter");
    EXPECT_EQ (lines[2].id, 1);
    EXPECT_TRUE (lines[2].enabled);
    EXPECT_FALSE (lines[2].ticked);
    EXPECT_EQ (lines[3].text, "Unlock All");
    EXPECT_EQ (lines[3].id, 2);
    EXPECT_FALSE (lines[3].ticked);
}

TEST_F (ContextMenuTest, RightClickOpensTheMenuWithoutStartingADrag)
{
    knob->setValue (0.5, juce::dontSendNotification);
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, rightButton));
    knob->mouseDrag (mouseAt (*knob, { 70, 10 }, rightButton, 1, { 70, 70 }));
    knob->mouseUp (mouseAt (*knob, { 70, 10 }, rightButton, 1, { 70, 70 }));

    EXPECT_EQ (recorder.shown.size(), 1u);
    EXPECT_EQ (recorder.target, knob.get());
    EXPECT_EQ (owner().dragStarts, 0);
    EXPECT_TRUE (host.events.isEmpty());
}

TEST_F (ContextMenuTest, ControlClickAlsoOpensItOnAFilmStripKnob)
{
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, ctrlLeft));
    EXPECT_EQ (recorder.shown.size(), 1u);
    EXPECT_EQ (owner().dragStarts, 0);
}

TEST_F (ContextMenuTest, LeftClickNeverOpensIt)
{
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, leftButton));
    knob->mouseUp (mouseAt (*knob, { 70, 70 }, leftButton));
    EXPECT_TRUE (recorder.shown.empty());
    EXPECT_EQ (owner().dragStarts, 1);
}

TEST_F (ContextMenuTest, WithTheMenuOffRightClickIsAnOrdinaryPress)
{
    knob->contextMenuEnabled = false;
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, rightButton));
    knob->mouseUp (mouseAt (*knob, { 70, 70 }, rightButton));
    EXPECT_TRUE (recorder.shown.empty());
}

TEST_F (ContextMenuTest, LockTogglesAndShowsAsATick)
{
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, rightButton));
    recorder.callback (BV_ControlContextualMenu::lockItemId);
    EXPECT_TRUE (parameter (kRate).locked.load());

    knob->mouseDown (mouseAt (*knob, { 70, 70 }, rightButton));
    ASSERT_EQ (recorder.shown.size(), 2u);
    EXPECT_TRUE (recorder.shown[1][2].ticked);

    recorder.callback (BV_ControlContextualMenu::lockItemId);
    EXPECT_FALSE (parameter (kRate).locked.load());
}

TEST_F (ContextMenuTest, DismissingChangesNothing)
{
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, rightButton));
    recorder.callback (0);
    EXPECT_FALSE (parameter (kRate).locked.load());
    EXPECT_FALSE (parameter (kRate).unlockAllRequest.load());
}

TEST_F (ContextMenuTest, UnlockAllOnlyRaisesTheRequest)
{
    parameter (kDepth).locked = true;
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, rightButton));
    recorder.callback (BV_ControlContextualMenu::unlockAllItemId);
    EXPECT_TRUE (parameter (kRate).unlockAllRequest.load());
    EXPECT_TRUE (parameter (kDepth).locked.load());
}

TEST_F (ContextMenuTest, AResultAfterTheControlIsGoneIsDropped)
{
    knob->mouseDown (mouseAt (*knob, { 70, 70 }, rightButton));
    auto callback = recorder.callback;
    knob->removeListener (ownerPtr.get());
    knob.reset();
    callback (BV_ControlContextualMenu::lockItemId);
    EXPECT_FALSE (parameter (kRate).locked.load());
}

//==============================================================================
class UnlockAllSweep : public ParameterFixture
{
protected:
    std::vector<brevane::BV_ParameterView*> all()
    {
        std::vector<brevane::BV_ParameterView*> list;
        for (auto& p : parameters)
            list.push_back (p.get());
        return list;
    }
};

TEST_F (UnlockAllSweep, ARequestOnAnyParameterClearsEveryLockAndRequest)
{
    for (auto index : { kRate, kMix, kHQ })
        parameter (index).locked = true;
    parameter (kBlend).unlockAllRequest = true;

    EXPECT_TRUE (BV_ControlContextualMenu::applyUnlockAllRequests (all()));
    for (auto* p : all())
    {
        EXPECT_FALSE (p->locked.load()) << p->getParameterName();
        EXPECT_FALSE (p->unlockAllRequest.load()) << p->getParameterName();
    }
}

TEST_F (UnlockAllSweep, WithoutARequestLocksStay)
{
    parameter (kRate).locked = true;
    EXPECT_FALSE (BV_ControlContextualMenu::applyUnlockAllRequests (all()));
    EXPECT_TRUE (parameter (kRate).locked.load());
}

//==============================================================================
class SmallControlMenus : public ParameterFixture {};

TEST_F (SmallControlMenus, ColourKnobOpensOnlyOnTheRightButton)
{
    brevane::BV_ColorKnob knob (juce::Colour (0xccaba69e), juce::Colour (0xfff0e9de), &parameter (kMix),
                                BV_ControlContextualMenu::create);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setBounds (0, 0, 34, 34);
    knob.contextMenuEnabled = true;
    ParameterOwner owner (parameter (kMix));
    knob.addListener (&owner);
    MenuRecorder recorder;
    recorder.attachTo (knob);

    EXPECT_EQ (knob.getContextMenu()->getName(), "contextMenu");

    knob.mouseDown (mouseAt (knob, { 17, 17 }, ctrlLeft));
    knob.mouseUp (mouseAt (knob, { 17, 17 }, ctrlLeft));
    EXPECT_TRUE (recorder.shown.empty());
    EXPECT_EQ (owner.dragStarts, 1);

    knob.mouseDown (mouseAt (knob, { 17, 17 }, rightButton));
    ASSERT_EQ (recorder.shown.size(), 1u);
    EXPECT_EQ (recorder.shown[0][0].text, "Parameter: Mix");
    knob.removeListener (&owner);
}

TEST_F (SmallControlMenus, FootswitchWithTheMenuOffNeverShowsIt)
{
    brevane::BV_ImageButton footswitch (&parameter (kPower), BV_ControlContextualMenu::create);
    footswitch.setBounds (0, 0, 48, 58);
    MenuRecorder recorder;
    recorder.attachTo (footswitch);

    footswitch.mouseDown (mouseAt (footswitch, { 10, 10 }, rightButton));
    footswitch.mouseUp (mouseAt (footswitch, { 10, 10 }, rightButton));
    EXPECT_TRUE (recorder.shown.empty());

    footswitch.contextMenuEnabled = true;
    footswitch.mouseDown (mouseAt (footswitch, { 10, 10 }, ctrlLeft));
    EXPECT_EQ (recorder.shown.size(), 1u);
}
