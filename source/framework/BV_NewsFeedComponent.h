#pragma once

#include "BV_Newsfeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevane
{

class BV_NewsFeedComponent;

// The red unread counter on the bell.
class notificationIcon : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
    void resized() override {}

    void setCount (int newCount) { count = newCount; }
    int getCount() const noexcept { return count; }

private:
    int count = 0;
};

// The help bubble shown under the bell while the mouse rests on it.
class newsHelpPopupDisplayComponent : public juce::BubbleComponent
{
public:
    explicit newsHelpPopupDisplayComponent (BV_NewsFeedComponent& owner);

    void setText (const juce::String& newText) { text = newText; }
    const juce::String& getText() const noexcept { return text; }

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    BV_NewsFeedComponent& panel;
    juce::Font font { 24.0f };
    juce::String text;
};

//==============================================================================
// The news bell of the header: badge, help bubble and the menu of news. Message thread only.
// The editor places it, sets its looks and calls refresh() from its periodic refresh.
class BV_NewsFeedComponent : public juce::Component,
                             public juce::Timer
{
public:
    enum HoverState { idle = 0, menuOpen = 1, hovering = 2 };

    explicit BV_NewsFeedComponent (BV_NewsfeedProcessor& service);
    ~BV_NewsFeedComponent() override;

    // Once the service has news: copy it and show the badge. Once the menu has been looked at
    // for two seconds: mark everything read. Each happens once per component. Hidden when the
    // news feed is disabled.
    void refresh();

    void setGlyphColour (juce::Colour colour) { glyphColour = colour; repaint(); }
    void setGlyphHeight (int height) { glyphHeight = height; repaint(); }
    void setHelpText (const juce::String& text) { helpText = text; }
    void setHelpEnabled (bool shouldBeEnabled) { helpEnabled = shouldBeEnabled; }
    void setBubbleParent (juce::Component* parent) { bubbleParent = parent; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    // The menu as it would be shown now, and what choosing item `result` does.
    juce::PopupMenu buildMenu();
    void handleMenuResult (int result);

    void hideBubble();

    int getBadgeCount() const noexcept { return badge.getCount(); }
    bool isViewed() const noexcept { return viewed; }
    int getHoverState() const noexcept { return hoverState; }
    newsHelpPopupDisplayComponent* getBubble() const noexcept { return bubble.get(); }
    const notificationIcon& getBadge() const noexcept { return badge; }

protected:
    // Shows the menu next to the bell and reports the choice; replaced where no screen exists.
    virtual void showMenu (juce::PopupMenu menu);

private:
    void setBadgeCount (int count);

    BV_NewsfeedProcessor& service;

    juce::Colour glyphColour { 0xfff0e9de };
    int hoverState = idle;
    juce::String helpText;
    bool viewed = false;
    std::unique_ptr<newsHelpPopupDisplayComponent> bubble;
    juce::Component* bubbleParent = nullptr;
    bool helpEnabled = false;
    int glyphHeight = 12;
    notificationIcon badge;
    juce::Array<BV_NewsItem> newsList;
    juce::Array<BV_StoredNewsEntry> seenList;

    bool newsLoaded = false;
    bool markedRead = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_NewsFeedComponent)
};

} // namespace brevane
