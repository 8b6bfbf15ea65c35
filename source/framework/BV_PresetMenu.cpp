/*
 * Connects a combo box to the preset library. The library's text changes reach the box as
 * asynchronous notifications, and the box's listener passes them back to the library's change
 * handler. The popup is rebuilt from a fresh scan each time it opens. Popup results reach the
 * library only while the menu still exists.
 */
#include "BV_PresetMenu.h"

namespace brevane
{

BV_PresetMenu::BV_PresetMenu (BV_PresetTarget& target, BV_Plugin_Settings& settings)
    : library (target, settings)
{
    setName ("presetMenu");
    setEditableText (false);
    setJustificationType (juce::Justification::centred);
    setTextWhenNothingSelected ("Default");

    // Because this uses sendNotificationAsync, comboBoxChanged, and with it handleSelectionChange,
    // runs later and not inside the library call that changed the text.
    library.onShownTextChanged = [this] (const juce::String& text) { setText (text, juce::sendNotificationAsync); };
    addListener (this);
}

BV_PresetMenu::~BV_PresetMenu()
{
    removeListener (this);
}

void BV_PresetMenu::initialiseForEditor()
{
    library.startFirstScan();

    // The first name is shown without a notification, which the library cannot pass on.
    setText (library.getShownText(), juce::dontSendNotification);
}

void BV_PresetMenu::comboBoxChanged (juce::ComboBox*)
{
    library.handleSelectionChange();
}

//==============================================================================
juce::PopupMenu BV_PresetMenu::makePopupMenu (const std::vector<BV_PresetMenuEntry>& entries)
{
    juce::PopupMenu menu;

    for (const auto& entry : entries)
    {
        // A folder becomes a nested sub-menu, disabled when the scan found no preset anywhere
        // below it.
        if (entry.isFolder)
            menu.addSubMenu (entry.text, makePopupMenu (entry.subMenu), entry.enabled);
        else
            menu.addItem (entry.itemId, entry.text, entry.enabled, entry.ticked);
    }

    return menu;
}

juce::PopupMenu BV_PresetMenu::buildPopupMenu()
{
    auto menu = makePopupMenu (library.scanForPopup());
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSeparator();
    // openFolderItemId is -1, so it cannot clash with preset ids, which start at 1, or with the 0
    // that a dismissed menu returns.
    menu.addItem (BV_PresetLibrary::openFolderItemId, "Open presets folder");
    return menu;
}

void BV_PresetMenu::showPopup()
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (40)
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

    // The menu can still be open when this component is destroyed; in that case the SafePointer
    // turns the callback into a no-op.
    buildPopupMenu().showMenuAsync (options, [safeThis = juce::Component::SafePointer<BV_PresetMenu> (this)] (int result)
    {
        if (safeThis == nullptr)
            return;

        safeThis->hidePopup();
        safeThis->library.handlePopupResult (result);
    });
}

} // namespace brevane
