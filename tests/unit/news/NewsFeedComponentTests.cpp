#include "NewsTestSupport.h"
#include "framework/BV_DialogService.h"
#include "framework/BV_FrameworkFiles.h"
#include "framework/BV_NewsFeedComponent.h"

#include <gtest/gtest.h>

using namespace brevane;
using namespace vessmor::test;

namespace
{

// Records the pages the panel would open instead of starting a browser.
class RecordingDialogs final : public BV_DialogService
{
public:
    RecordingDialogs() : scope (*this) {}

    void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, FileAnswer) override {}
    void chooseFolder (const juce::String&, const juce::File&, FileAnswer) override {}
    void askOkCancel (const juce::String&, const juce::String&, OkCancelAnswer) override {}
    void showMessage (const juce::String&, const juce::String&) override {}
    void revealFolder (const juce::File&) override {}
    void openWebPage (const juce::URL& url) override { opened.add (url.toString (true)); }

    juce::StringArray opened;

private:
    BV_ScopedDialogService scope;
};

// The panel with the menu captured instead of shown on a screen.
class HeadlessNewsPanel final : public BV_NewsFeedComponent
{
public:
    using BV_NewsFeedComponent::BV_NewsFeedComponent;

    int menusShown = 0;

protected:
    void showMenu (juce::PopupMenu) override { ++menusShown; }
};

enum class Mark { star, dot, grey, none };

struct MenuLine
{
    int id;
    juce::String text;
    Mark mark;
};

std::vector<MenuLine> describe (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        auto mark = Mark::none;

        if (item.image != nullptr)
        {
            const auto width = item.image->getDrawableBounds().getWidth();
            mark = width == 15.0f ? Mark::star : (width == 8.0f ? Mark::dot : Mark::none);
        }
        else if (item.colour == juce::Colour (0xffacacac))
        {
            mark = Mark::grey;
        }

        lines.push_back ({ item.itemID, item.text, mark });
    }
    return lines;
}

juce::MouseEvent mouseEventFor (juce::Component& component)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
}

class NewsPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        (folder / "Settings").createDirectory();
        server.setRoute ("/feed", { 200, threeItemFeed() });
    }

    juce::File newsFile() const { return folder / "Settings/newsfeed.xml"; }

    std::unique_ptr<BV_NewsfeedProcessor> runService()
    {
        return runNewsService (server.getBaseUrl(), "/feed", newsFile());
    }

    std::unique_ptr<HeadlessNewsPanel> makePanel (BV_NewsfeedProcessor& service)
    {
        auto panel = std::make_unique<HeadlessNewsPanel> (service);
        panel->setBounds (0, 0, 80, 80);
        panel->setHelpText ("News");
        panel->setHelpEnabled (true);
        panel->setGlyphHeight (24);
        panel->setBubbleParent (&window);
        return panel;
    }

    // A press on the bell, then the two-second timer, then the editor's next refresh.
    static void lookAtTheMenu (HeadlessNewsPanel& panel)
    {
        panel.mouseDown (mouseEventFor (panel));
        EXPECT_EQ (panel.getHoverState(), BV_NewsFeedComponent::menuOpen);
        EXPECT_EQ (panel.getTimerInterval(), 2000);
        panel.timerCallback();
        panel.refresh();
    }

    LocalHttpServer server;
    TemporaryFolder folder;
    RecordingDialogs dialogs;
    juce::Component window;
};

//==============================================================================
TEST_F (NewsPanel, TwoUnreadItemsShowABadgeOfTwoAndAStarThenADot)
{
    const auto service = runService();
    const auto panel = makePanel (*service);

    EXPECT_EQ (panel->getBadgeCount(), 0);
    panel->refresh();
    EXPECT_EQ (panel->getBadgeCount(), 2);
    EXPECT_EQ (panel->getBadge().getBounds(), juce::Rectangle<int> (40, 4, 26, 26));

    const auto lines = describe (panel->buildMenu());
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0].id, 1);
    EXPECT_EQ (lines[0].text, "Vessmor 1.1 is out");
    EXPECT_EQ (lines[0].mark, Mark::star);
    EXPECT_EQ (lines[1].id, 2);
    EXPECT_EQ (lines[1].text, "Winter sale");
    EXPECT_EQ (lines[1].mark, Mark::dot);
}

TEST_F (NewsPanel, TwoSecondsOfLookingMarksEverythingReadOnce)
{
    const auto service = runService();
    {
        const auto panel = makePanel (*service);
        panel->refresh();
        lookAtTheMenu (*panel);

        EXPECT_EQ (panel->menusShown, 1);
        EXPECT_TRUE (panel->isViewed());
        EXPECT_EQ (panel->getHoverState(), BV_NewsFeedComponent::idle);
        EXPECT_EQ (panel->getBadgeCount(), 0);
        EXPECT_EQ (service->getUnreadCount(), 0);

        // The news thread writes the file.
        ASSERT_TRUE (service->getThread()->waitForThreadToExit (20000));
        const auto xml = parseXmlText (newsFile().loadFileAsString());
        ASSERT_NE (xml, nullptr);
        ASSERT_EQ (xml->getNumChildElements(), 2);
        for (auto* item : xml->getChildIterator())
            EXPECT_EQ (item->getStringAttribute ("newsRead"), "1");
    }

    // Reopening the editor: the general item is grey, the product's item keeps its star.
    const auto reopened = makePanel (*service);
    reopened->refresh();
    const auto lines = describe (reopened->buildMenu());
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0].mark, Mark::star);
    EXPECT_EQ (lines[1].mark, Mark::grey);
}

TEST_F (NewsPanel, LookingBeforeTheNewsArrivesSpendsTheMarkAndKeepsTheNewsUnread)
{
    BV_NewsfeedProcessor service;
    service.start (newsFile().getFullPathName(), { server.getBaseUrl(), "/feed", {} }, true);
    const auto panel = makePanel (service);

    lookAtTheMenu (*panel);
    ASSERT_TRUE (service.getThread()->waitUntilFetched (20000));
    service.timerCallback();
    panel->refresh();

    EXPECT_EQ (panel->getBadgeCount(), 2);
    EXPECT_EQ (service.getUnreadCount(), 2);
}

TEST_F (NewsPanel, HoveringShowsTheNewsBubbleUnderTheBellAndLeavingRemovesIt)
{
    const auto service = runService();
    const auto panel = makePanel (*service);
    window.setBounds (0, 0, 400, 300);
    window.addAndMakeVisible (*panel);
    panel->setBounds (100, 0, 80, 80);

    panel->mouseEnter (mouseEventFor (*panel));
    EXPECT_EQ (panel->getHoverState(), BV_NewsFeedComponent::hovering);
    EXPECT_EQ (panel->getTimerInterval(), 500);
    EXPECT_EQ (panel->getBubble(), nullptr);

    panel->timerCallback();
    auto* bubble = panel->getBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getText(), "News");
    EXPECT_EQ (bubble->getParentComponent(), &window);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (bubble->isAlwaysOnTop());
    EXPECT_GT (bubble->getBounds().getCentreY(), panel->getBottom());
    EXPECT_EQ (panel->getHoverState(), BV_NewsFeedComponent::idle);
    EXPECT_FALSE (panel->isTimerRunning());

    panel->mouseExit (mouseEventFor (*panel));
    EXPECT_EQ (panel->getBubble(), nullptr);
    EXPECT_EQ (window.getNumChildComponents(), 1);
}

TEST_F (NewsPanel, WithoutHelpHoveringDoesNothing)
{
    const auto service = runService();
    const auto panel = makePanel (*service);
    panel->setHelpEnabled (false);

    panel->mouseEnter (mouseEventFor (*panel));
    EXPECT_FALSE (panel->isTimerRunning());
    EXPECT_EQ (panel->getHoverState(), BV_NewsFeedComponent::idle);
}

//==============================================================================
TEST_F (NewsPanel, OfflineShowsNoBadgeAndNoNewsToDisplay)
{
    server.stop();
    const auto service = runService();
    const auto panel = makePanel (*service);
    panel->refresh();

    EXPECT_EQ (panel->getBadgeCount(), 0);
    const auto lines = describe (panel->buildMenu());
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].id, 1);
    EXPECT_EQ (lines[0].text, "No news to display");

    panel->handleMenuResult (1);
    EXPECT_TRUE (dialogs.opened.isEmpty());
}

TEST_F (NewsPanel, ChoosingAnItemOpensItsTrackedPage)
{
    const auto service = runService();
    const auto panel = makePanel (*service);
    panel->refresh();

    panel->handleMenuResult (2);
    panel->handleMenuResult (0);
    panel->handleMenuResult (3);
    panel->handleMenuResult (-1);

    ASSERT_EQ (dialogs.opened.size(), 1);
    EXPECT_EQ (dialogs.opened[0], "https://example.com/sale" + trackingSuffix());
}

TEST_F (NewsPanel, LinksThatAreNotWebPagesAreIgnored)
{
    server.setRoute ("/feed", { 200, R"json([{"id": 1, "title": "a", "url": "file:///etc/passwd", "tags": "news"},
                                         {"id": 2, "title": "b", "url": "javascript:alert(1)", "tags": "news"},
                                         {"id": 3, "title": "c", "url": "", "tags": "news"},
                                         {"id": 4, "title": "d", "url": "http://example.com/d", "tags": "news"}])json" });
    const auto service = runService();
    const auto panel = makePanel (*service);
    panel->refresh();

    for (int result = 1; result <= 4; ++result)
        panel->handleMenuResult (result);

    ASSERT_EQ (dialogs.opened.size(), 1);
    EXPECT_TRUE (dialogs.opened[0].startsWith ("http://example.com/d?utm_source=vessmorfx"));
}

TEST_F (NewsPanel, DisabledNewsShowsNoBell)
{
    BV_NewsfeedProcessor service;
    service.start (newsFile().getFullPathName(), { server.getBaseUrl(), "/feed", {} }, false);
    const auto panel = makePanel (service);
    panel->setVisible (true);
    panel->refresh();
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (panel->getBadgeCount(), 0);
}

//==============================================================================
struct BadgeCase
{
    int count;
    int width;
    bool painted;
};

class NewsBadge : public ::testing::TestWithParam<BadgeCase> {};

// The badge paints its red box only with a count, and a long count on a narrow badge still draws.
TEST_P (NewsBadge, PaintsRedOnlyWithACount)
{
    notificationIcon badge;
    badge.setBounds (0, 0, GetParam().width, GetParam().width);
    badge.setCount (GetParam().count);

    juce::Image image (juce::Image::ARGB, GetParam().width, GetParam().width, true);
    {
        juce::Graphics g (image);
        badge.paint (g);
    }

    const auto centre = image.getPixelAt (2, GetParam().width / 2);
    EXPECT_EQ (centre.getRed() > 150 && centre.getGreen() < 80, GetParam().painted) << GetParam().count;
}

INSTANTIATE_TEST_SUITE_P (News, NewsBadge,
                          ::testing::Values (BadgeCase { 0, 26, false }, BadgeCase { -3, 26, false },
                                             BadgeCase { 2, 26, true }, BadgeCase { 123, 10, true },
                                             BadgeCase { 123, 4, true }));

TEST (NewsPanelPaint, BellPaintsWithoutAScreen)
{
    BV_NewsfeedProcessor service;
    BV_NewsFeedComponent panel (service);
    panel.setBounds (0, 0, 80, 80);
    panel.setGlyphColour (juce::Colour (0xfff0e9de));
    panel.setGlyphHeight (24);

    juce::Image image (juce::Image::ARGB, 80, 80, true);
    {
        juce::Graphics g (image);
        panel.paint (g);
    }

    int lit = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            lit += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (lit, 20);
}

} // namespace
