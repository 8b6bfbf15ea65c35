/*
 * Declares the editor's main content component and everything it owns. Each child lives in a
 * unique_ptr member, so forward declarations are enough here. The accessors dereference those
 * pointers unchecked, so they are valid only after the constructor has built the children.
 * setParameterWithGesture is the path for a user edit, and actionListenerCallback takes action
 * messages such as those BV_VessmorUI broadcasts. refreshWindow carries parameter values back into
 * the controls.
 */
#pragma once

#include "editor/BV_EditorLayout.h"
#include "processor/VessmorAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class pluginLookAndFeel;
class BV_TextButton;
class BV_ResizableLabel;

namespace brevane
{
class BV_ComboBox;
class BV_ColorKnob;
class BV_ColorButton;
class BV_PresetMenu;
class BV_VessmorUI;
class BV_NewAboutComponent;
class BV_NewsFeedComponent;
class BV_SettingsWindow;
class LevelMeter;
class LevelMeterLookAndFeel;
}

// The content of the editor, always laid out in the 1400 x 1080 design space: background,
// header bar, pedal, control strip, meters, and the hidden about box and settings window.
class BV_Plugin_Window : public juce::Component,
                         public juce::Slider::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Button::Listener,
                         public juce::ActionListener
{
public:
    enum LogoMenuItem
    {
        // Ids start at 1 because a JUCE popup menu reports 0 when it is dismissed without a
        // choice, so 0 cannot name an item.
        visitWebsite = 1,
        openManual = 2,
        about = 4,
        settingsItem = 5,
        youTube = 100,
        facebookPage = 101,
        facebookGroup = 102,
        userArea = 103,
        // The size items take their ids from the layout constants, so the layout code and this
        // menu agree. Those values must stay distinct from the ids above for a chosen id to name
        // one item.
        sizeSmall = brevane::layout::smallSizeItem,
        sizeDefault = brevane::layout::defaultSizeItem,
        sizeBig = brevane::layout::bigSizeItem
    };

    explicit BV_Plugin_Window (VessmorAudioProcessor&);
    // Declared here but defined out of line because std::unique_ptr needs the complete types of
    // the forward-declared children at the point of destruction.
    ~BV_Plugin_Window() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;

    // Brings every control in line with the parameters; the editor calls it every 50 ms.
    void refreshWindow();

    // A user change of one parameter: one host gesture, and the preset shows as modified.
    void setParameterWithGesture (BV_FloatParameterBase* parameter, float value);

    // What choosing a logo-menu item does.
    void performLogoMenuItem (int itemId);

    //==============================================================================
    juce::Drawable* getLogo() noexcept { return logo.get(); }
    brevane::BV_ComboBox& getLogoMenu() noexcept { return *logoMenu; }
    brevane::BV_PresetMenu& getPresetMenu() noexcept { return *presetMenu; }
    brevane::BV_VessmorUI& getPedal() noexcept { return *pedal; }
    BV_TextButton& getPrevButton() noexcept { return *prevButton; }
    BV_TextButton& getNextButton() noexcept { return *nextButton; }
    BV_TextButton& getSaveButton() noexcept { return *saveButton; }
    BV_TextButton& getDelButton() noexcept { return *delButton; }
    BV_TextButton& getRandButton() noexcept { return *randButton; }
    BV_TextButton& getResetButton() noexcept { return *resetButton; }
    BV_TextButton& getHqButton() noexcept { return *hqButton; }
    // No bounds check: slot must be one of the numStripSlots slots, since it indexes captions
    // directly.
    BV_ResizableLabel& getCaption (brevane::layout::StripSlot slot) noexcept { return *captions[(size_t) slot]; }
    // Valid only for slots below stripSync, which is the size of stripKnobs. The SYNC slot has no
    // knob and is reached through getSyncButton.
    brevane::BV_ColorKnob& getStripKnob (brevane::layout::StripSlot slot) noexcept { return *stripKnobs[(size_t) slot]; }
    brevane::BV_ColorButton& getSyncButton() noexcept { return *syncButton; }
    // Defined out of line because LevelMeter is only forward-declared here, and converting to its
    // base juce::Component needs the complete type.
    juce::Component& getInputMeter() noexcept;
    juce::Component& getOutputMeter() noexcept;
    brevane::BV_NewAboutComponent& getAboutBox() noexcept { return *aboutBox; }
    brevane::BV_NewsFeedComponent& getNewsPanel() noexcept { return *newsPanel; }
    brevane::BV_SettingsWindow& getSettingsWindow() noexcept { return *settingsWindow; }
    juce::Random& getRandom() noexcept { return random; }
    const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }
    bool isReselectPending() const noexcept { return reselectPresetOnFirstTick; }

    static juce::PopupMenu makeLogoMenu();

private:
    static void leaveKeysToTheHost (juce::Component&);
    void showParameterValues();
    void createHeader();
    void createControlStrip();
    void markPresetModified();
    BV_FloatParameterBase* parameterFor (brevane::ParameterIndex index) const;
    int stripSlotOf (juce::Slider*) const;

    // Not owned; the processor passed to the constructor must outlive this window.
    VessmorAudioProcessor* processor;
    juce::Image background;
    // Declared ahead of the controls, so it is destroyed after them, since members are destroyed
    // in reverse order of declaration. The same holds for meterLookAndFeel and the two meters.
    std::unique_ptr<pluginLookAndFeel> windowLookAndFeel;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<brevane::BV_ComboBox> logoMenu;
    std::unique_ptr<BV_TextButton> prevButton, nextButton, saveButton, delButton, randButton, resetButton, hqButton;
    std::unique_ptr<brevane::BV_PresetMenu> presetMenu;
    std::unique_ptr<brevane::BV_VessmorUI> pedal;

    // The strip: one caption per slot, a colour knob for the first seven, the SYNC switch last.
    static constexpr int numStripKnobs = brevane::layout::stripSync;
    std::array<std::unique_ptr<BV_ResizableLabel>, brevane::layout::numStripSlots> captions;
    std::array<std::unique_ptr<brevane::BV_ColorKnob>, numStripKnobs> stripKnobs;
    std::unique_ptr<brevane::BV_ColorButton> syncButton;
    std::unique_ptr<brevane::LevelMeterLookAndFeel> meterLookAndFeel;
    std::unique_ptr<brevane::LevelMeter> inputMeter, outputMeter;

    std::unique_ptr<brevane::BV_NewsFeedComponent> newsPanel;

    std::unique_ptr<brevane::BV_NewAboutComponent> aboutBox;
    std::unique_ptr<brevane::BV_SettingsWindow> settingsWindow;

    std::vector<BV_FloatParameterBase*> parameters;
    juce::Random random;
    juce::String currentPresetName;
    bool reselectPresetOnFirstTick = false;
    int programChangesShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_Plugin_Window)
};
