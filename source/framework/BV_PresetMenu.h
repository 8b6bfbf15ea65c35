#pragma once

#include "framework/BV_PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevane
{

// The preset selector of the header: a combo box without items of its own that shows the
// library's current name and builds its popup from a fresh scan of the presets folder.
class BV_PresetMenu : public juce::ComboBox,
                      private juce::ComboBox::Listener
{
public:
    BV_PresetMenu (BV_PresetTarget& target, BV_Plugin_Settings& settings);
    ~BV_PresetMenu() override;

    BV_PresetLibrary& getLibrary() noexcept { return library; }

    // Shows the target's preset at once; the list follows from a scan on another thread.
    void initialiseForEditor();

    // The popup as it would open now: a fresh scan, a separator and "Open presets folder".
    juce::PopupMenu buildPopupMenu();
    static juce::PopupMenu makePopupMenu (const std::vector<BV_PresetMenuEntry>& entries);

    // Keys never change the preset or open the popup.
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void showPopup() override;

private:
    void comboBoxChanged (juce::ComboBox*) override;

    BV_PresetLibrary library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_PresetMenu)
};

} // namespace brevane
