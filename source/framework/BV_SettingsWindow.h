#pragma once

#include "framework/BV_Plugin_Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace brevane
{

// One folder row of the settings window: a caption, the folder (read-only) and "..." to pick
// another one.
class pathSetting : public juce::Component,
                    private juce::Button::Listener
{
public:
    pathSetting();

    void setCaption (const juce::String& text);
    void setPath (const juce::String& newPath);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String path;
    juce::Label label;
    juce::TextEditor pathBox;
    juce::TextButton browseButton { "..." };

private:
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (pathSetting)
};

class BV_SettingsDocumentWindow;

// The content of the settings window: the four folders and the three options, saved to the
// settings file on "Save".
class SettingsGUI : public juce::Component,
                    private juce::Button::Listener
{
public:
    enum Row { settingsRow = 0, presetsRow, samplesRow, irRow, numRows };

    SettingsGUI (BV_Plugin_Settings& settings, juce::Component* windowToHide);

    void paint (juce::Graphics&) override;
    void resized() override;

    // Copies the rows and toggles into the record and writes the ones that changed; then hides
    // the window and says a restart is needed, or, when the file could not be written, puts the
    // record back and says so.
    void saveSettings();
    void cancel();

    juce::Label titleLabel, noteLabel;
    std::array<pathSetting, numRows> rows;
    juce::ToggleButton legacyToggle { "Use Legacy Parameters" };
    juce::ToggleButton newsfeedToggle { "Disable Newsfeed" };
    juce::ToggleButton guiSizeToggle { "Save GUI Size" };
    juce::TextButton saveButton { "Save" }, cancelButton { "Cancel" };

private:
    void buttonClicked (juce::Button*) override;

    BV_Plugin_Settings& settings;
    juce::Component* window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGUI)
};

class BV_SettingsDocumentWindow : public juce::DocumentWindow
{
public:
    BV_SettingsDocumentWindow();
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_SettingsDocumentWindow)
};

// The settings window as the editor owns it: built hidden with the editor, shown from the
// logo menu. The document window joins the desktop only when first shown, so building an
// editor never needs a display.
class BV_SettingsWindow : public juce::Component
{
public:
    BV_SettingsWindow (juce::Component& mainWindow, BV_Plugin_Settings& settings);
    ~BV_SettingsWindow() override;

    void show();
    void hide();
    bool isShowing() const;

    BV_SettingsDocumentWindow& getDocumentWindow() noexcept { return documentWindow; }
    SettingsGUI& getContent() noexcept { return content; }

private:
    juce::Component& mainWindow;
    BV_Plugin_Settings& settings;
    BV_SettingsDocumentWindow documentWindow;
    SettingsGUI content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_SettingsWindow)
};

} // namespace brevane
