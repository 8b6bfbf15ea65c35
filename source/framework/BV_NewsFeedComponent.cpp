/*
 * Draws the news bell with its unread badge, shows a delayed help bubble while the mouse rests on
 * it, and opens a menu of the fetched news on a click. Data comes from BV_NewsfeedProcessor
 * through refresh(), which copies the news list, the stored read marks and the unread count; the
 * menu is built from those copies. One timer serves two purposes, chosen by hoverState: 500 ms
 * after the mouse enters it shows the bubble, and 2 s after a click it sets viewed, which the next
 * refresh() turns into a single markAllRead on the service. The bubble is owned here and is
 * detached from its look and feel before it is destroyed.
 */
#include "BV_NewsFeedComponent.h"
#include "BV_DialogService.h"
#include "BV_WebAddress.h"
#include "controls/BV_Fonts.h"

namespace brevane
{

namespace
{
    const juce::Colour badgeColour { 0xffb22c2c };
    const juce::Colour readColour { 0xffacacac };
    const juce::Colour starColour { 0xffc8c842 };
    const juce::Colour dotColour { 0xff42a2c8 };

    // A 15 px five-pointed star on a transparent image (inner radius 0.2 × 15 = 3 px, outer 0.45 ×
    // 15 = 6.75 px), the menu icon of items tagged for this plugin.
    juce::Image starImage()
    {
        constexpr int size = 15;
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);

        juce::Path star;
        star.addStar ({ size * 0.5f, size * 0.5f }, 5, 0.2f * size, 0.45f * size);
        g.setColour (starColour);
        g.fillPath (star);
        return image;
    }

    // An 8 px filled circle on a transparent image, the menu icon of items for other products that
    // are not yet marked read.
    juce::Image dotImage()
    {
        constexpr int size = 8;
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        g.setColour (dotColour);
        g.fillEllipse (0.0f, 0.0f, (float) size, (float) size);
        return image;
    }
}

//==============================================================================
void notificationIcon::paint (juce::Graphics& g)
{
    // A count of zero or less draws nothing, so the badge vanishes once everything is read.
    if (count <= 0)
        return;

    // Inset by one pixel on each side: a 20 px badge fills an 18 px rounded box at (1, 1).
    const auto area = juce::Rectangle<int> (1, 1, getWidth() - 2, getHeight() - 2).toFloat();
    g.setColour (badgeColour);
    g.fillRoundedRectangle (area, 4.0f);

    // A 3 px inset, clamped at zero so a badge under 6 px gives an empty rectangle instead of a
    // negative size.
    const auto textArea = juce::Rectangle<int> (3, 3, juce::jmax (0, getWidth() - 6), juce::jmax (0, getHeight() - 6));
    g.setColour (juce::Colours::white);
    g.drawText (juce::String (count), textArea, juce::Justification::centred, true);
}

//==============================================================================
newsHelpPopupDisplayComponent::newsHelpPopupDisplayComponent (BV_NewsFeedComponent& owner)
    : panel (owner)
{
}

// The text width plus 18 px of padding; the height is 1.6 font heights, so the 24 px font gives 38
// (38.4 truncated).
void newsHelpPopupDisplayComponent::getContentSize (int& width, int& height)
{
    width = font.getStringWidth (text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void newsHelpPopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    // The colour comes from the bell, so the bubble follows the bell's look and feel.
    g.setColour (panel.findColour (juce::TooltipWindow::textColourId));
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
}

void newsHelpPopupDisplayComponent::mouseDown (const juce::MouseEvent&)
{
    // The panel owns the bubble; hiding it is all a press may do from in here.
    setVisible (false);
}

//==============================================================================
BV_NewsFeedComponent::BV_NewsFeedComponent (BV_NewsfeedProcessor& newsService)
    : service (newsService)
{
    // The badge lets clicks through, so a press on it still reaches the bell's mouseDown.
    addAndMakeVisible (badge);
    badge.setInterceptsMouseClicks (false, false);
    setVisible (service.isEnabled());
}

BV_NewsFeedComponent::~BV_NewsFeedComponent()
{
    stopTimer();
    hideBubble();
}

void BV_NewsFeedComponent::refresh()
{
    setVisible (service.isEnabled());

    // newsLoaded makes this copy happen once; later changes from markAllRead reach the lists only
    // through the block below.
    if (! newsLoaded && service.isNewsReady())
    {
        newsList = service.getFetchedNews();
        setBadgeCount (service.getUnreadCount());
        newsLoaded = true;
        seenList = service.getStoredNews();
    }

    // viewed is set by the timer two seconds after the menu opened; markedRead limits this to
    // once. The stored list is read again so the next menu greys the items now marked read.
    if (viewed && ! markedRead)
    {
        service.markAllRead();
        setBadgeCount (service.getUnreadCount());
        markedRead = true;
        seenList = service.getStoredNews();
    }
}

void BV_NewsFeedComponent::setBadgeCount (int count)
{
    badge.setCount (count);
    badge.repaint();
    repaint();
}

//==============================================================================
void BV_NewsFeedComponent::paint (juce::Graphics& g)
{
    g.setColour (glyphColour);
    g.setFont (fonts::awesome ((float) glyphHeight));
    g.drawText (fonts::iconText (fonts::icons::bellO), getLocalBounds(), juce::Justification::centred, false);
}

void BV_NewsFeedComponent::resized()
{
    const auto w = getWidth();
    // The badge sits in the upper right: a 30 px wide bell puts it at x 15, y 4, 10 × 10 px.
    badge.setBounds (w / 2, 4, w / 3, w / 3);
}

void BV_NewsFeedComponent::mouseEnter (const juce::MouseEvent&)
{
    // With help disabled, hovering neither starts the timer nor changes hoverState.
    if (! helpEnabled)
        return;

    hoverState = hovering;
    startTimer (500);
}

void BV_NewsFeedComponent::mouseExit (const juce::MouseEvent&)
{
    if (! helpEnabled)
        return;

    hideBubble();
    stopTimer();
}

void BV_NewsFeedComponent::mouseDown (const juce::MouseEvent&)
{
    if (helpEnabled)
        hideBubble();

    // showMenu returns at once; the choice arrives later through handleMenuResult.
    showMenu (buildMenu());

    // Restarting the timer replaces any hover wait still pending, so no bubble appears over the
    // open menu.
    hoverState = menuOpen;
    startTimer (2000);
}

juce::PopupMenu BV_NewsFeedComponent::buildMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    if (newsList.isEmpty())
    {
        // With an empty list the one item has id 1, which handleMenuResult ignores because 1
        // exceeds the list size of 0.
        menu.addItem (1, "No news to display");
        return menu;
    }

    // Drawn once and shared: a feed may bring a thousand items.
    const auto star = starImage(), dot = dotImage();

    // Item ids are index + 1, since a result of 0 means the menu was dismissed; handleMenuResult
    // subtracts the 1 again.
    for (int i = 0; i < newsList.size(); ++i)
    {
        const auto& item = newsList.getReference (i);
        // Seen only when the stored list holds the same id marked read; each item scans the whole
        // stored list.
        const auto seen = std::any_of (seenList.begin(), seenList.end(),
                                       [&] (const auto& entry) { return entry.id == item.id && entry.read; });

        // Read general news is greyed; items for this plugin keep the star even when read; unread
        // general items get the dot.
        if (seen && ! item.isForThisPlugin)
            menu.addColouredItem (i + 1, item.title, readColour);
        else
            menu.addItem (i + 1, item.title, true, false, item.isForThisPlugin ? star : dot);
    }

    return menu;
}

void BV_NewsFeedComponent::handleMenuResult (int result)
{
    // 0 (dismissed) and any id past the list do nothing.
    if (result <= 0 || result > newsList.size())
        return;

    // Feed links are untrusted: only web pages are handed to the browser, in their checked form.
    if (const auto link = BV_WebAddress::parse (newsList.getReference (result - 1).url))
        BV_DialogService::get().openWebPage (juce::URL::createWithoutParsing (link->toString()));
}

void BV_NewsFeedComponent::showMenu (juce::PopupMenu menu)
{
    // The editor may close while the menu is open; the answer must not reach a deleted panel.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (40),
                        [safeThis = juce::Component::SafePointer<BV_NewsFeedComponent> (this)] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->handleMenuResult (result);
                        });
}

void BV_NewsFeedComponent::timerCallback()
{
    // helpEnabled is checked again because it may have been switched off while the timer ran.
    if (hoverState == hovering && helpEnabled)
    {
        // Any earlier bubble goes first, so at most one exists.
        hideBubble();
        bubble = std::make_unique<newsHelpPopupDisplayComponent> (*this);
        bubble->setAlwaysOnTop (true);
        bubble->setAllowedPlacement (juce::BubbleComponent::below);
        bubble->setLookAndFeel (&getLookAndFeel());

        // Inside the given parent when there is one, otherwise as a window of its own on the
        // desktop.
        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*bubble);
        else
            bubble->addToDesktop (0);

        bubble->setVisible (true);
        bubble->setText (helpText);
        // 15 px from the bell with a 10 px arrow.
        bubble->setPosition (this, 15, 10);
        bubble->repaint();
    }
    else if (hoverState == menuOpen)
    {
        // Only the flag is set here; the read marks are written from the next refresh().
        viewed = true;
    }

    // One-shot: whichever branch ran, the timer ends and the state returns to idle.
    hoverState = idle;
    stopTimer();
}

void BV_NewsFeedComponent::hideBubble()
{
    if (bubble != nullptr)
        bubble->setLookAndFeel (nullptr);

    bubble.reset();
}

} // namespace brevane
