/*
 * Builds the settings window. Each pathSetting row shows one folder and lets the user pick another
 * through the dialog service. SettingsGUI fills the rows and toggles from the shared
 * BV_Plugin_Settings record, and on Save writes back only the fields that were edited.
 * BV_SettingsWindow owns a document window that displays SettingsGUI without owning it. Closing
 * the window, Cancel and a successful Save only hide the document window, so the same content
 * object lives as long as BV_SettingsWindow and is shown again by show().
 */
#include "framework/BV_SettingsWindow.h"

#include "framework/BV_DialogService.h"

namespace brevane
{

namespace
{
    const juce::Colour panelColour (0xff393a3c);
}

//==============================================================================
pathSetting::pathSetting()
{
    label.setFont (juce::Font (15.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (label);

    pathBox.setReadOnly (true);
    pathBox.setMultiLine (false);
    addAndMakeVisible (pathBox);

    browseButton.addListener (this);
    addAndMakeVisible (browseButton);

    setSize (400, 30);
}

void pathSetting::setCaption (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

void pathSetting::setPath (const juce::String& newPath)
{
    path = newPath;
    // path is what saveSettings reads, and the box only displays it. The box is read-only, so
    // typing cannot make the two differ.
    pathBox.setText (path, false);
}

void pathSetting::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
}

void pathSetting::resized()
{
    label.setBounds (8, 8, 64, 24);
    pathBox.setBounds (80, 8, 240, 24);
    browseButton.setBounds (336, 8, 31, 24);
}

void pathSetting::buttonClicked (juce::Button*)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // An empty File leaves the path unchanged. A chosen folder is stored with a trailing "/", so
    // /home/x/Presets becomes /home/x/Presets/.
    BV_DialogService::get().chooseFolder ("Select new path...", home,
                                          [self = juce::Component::SafePointer<pathSetting> (this)] (const juce::File& chosen)
                                          {
                                              // The window may have closed while the chooser was open.
                                              if (self != nullptr && chosen != juce::File())
                                                  self->setPath (chosen.getFullPathName() + "/");
                                          });
}

//==============================================================================
SettingsGUI::SettingsGUI (BV_Plugin_Settings& s, juce::Component* windowToHide)
    : settings (s), window (windowToHide)
{
    titleLabel.setText ("PATHS", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);

    noteLabel.setText ("(Please restart the plugin after saving)", juce::dontSendNotification);
    noteLabel.setJustificationType (juce::Justification::centred);
    noteLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (noteLabel);

    // Listed in the order of the Row enum. saveSettings reads the rows back by settingsRow,
    // presetsRow and so on, so reordering this list would write each folder into the wrong field.
    const std::array<std::pair<const char*, juce::String>, numRows> rowSources { {
        { "Settings:", settings.settingsPath },
        { "Presets:", settings.presetsPath },
        { "Samples:", settings.samplesPath },
        { "IR:", settings.irFilesPath },
    } };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        rows[i].setCaption (rowSources[i].first);
        rows[i].setPath (rowSources[i].second);
        addAndMakeVisible (rows[i]);
    }

    // These are set silently from the record. The toggles have no listener and are only read back
    // in saveSettings.
    legacyToggle.setToggleState (settings.usingLegacyParameters, juce::dontSendNotification);
    newsfeedToggle.setToggleState (settings.newsfeedDisabled, juce::dontSendNotification);
    guiSizeToggle.setToggleState (settings.guiSizeSaved, juce::dontSendNotification);

    for (auto* toggle : { &legacyToggle, &newsfeedToggle, &guiSizeToggle })
    {
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        addAndMakeVisible (*toggle);
    }

    saveButton.setName ("saveButton");
    cancelButton.setName ("cancelButton");

    for (auto* button : { &saveButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    setSize (400, 300);
}

void SettingsGUI::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
}

void SettingsGUI::resized()
{
    const int w = getWidth();
    titleLabel.setBounds (0, 10, w, 15);
    noteLabel.setBounds (0, 25, w, 15);

    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].setBounds (0, 50 + 30 * (int) i, 400, 30);

    legacyToggle.setBounds (10, 190, 200, 20);
    newsfeedToggle.setBounds (10, 220, 200, 20);
    guiSizeToggle.setBounds (w / 2, 220, 150, 20);
    saveButton.setBounds (110, 260, 80, 24);
    // Cancel starts 90 pixels right of Save, which leaves a 10-pixel gap after Save's 80-pixel
    // width.
    cancelButton.setBounds (saveButton.getX() + 90, 260, 80, 24);
}

void SettingsGUI::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        saveSettings();
    else if (button == &cancelButton)
        cancel();
}

void SettingsGUI::saveSettings()
{
    // A copy of the whole record. It is used to find what this dialog changed and to restore those
    // fields if writing fails.
    const auto before = settings;

    settings.settingsPath = rows[settingsRow].path;
    settings.presetsPath = rows[presetsRow].path;
    settings.samplesPath = rows[samplesRow].path;
    settings.irFilesPath = rows[irRow].path;
    settings.newsfeedDisabled = newsfeedToggle.getToggleState();
    settings.usingLegacyParameters = legacyToggle.getToggleState();
    settings.guiSizeSaved = guiSizeToggle.getToggleState();

    // Only what the user changed here: the rest of the file may have changed since this
    // instance read it, by hand or by another instance.
    const auto changed = settings.fieldsDifferingFrom (before);

    if (! settings.save (changed))
    {
        // Nothing reached the next start, so nothing changes now either; the window stays
        // open with the choices, to pick another folder or cancel.
        const auto target = settings.getSettingsFileToWrite();
        // The target is read while the record still holds the new values. takeFields then copies
        // back from before only the fields listed in changed, leaving the rest as they are.
        settings.takeFields (before, changed);
        BV_DialogService::get().showMessage ("Vessmor", "The settings could not be saved to\n" + target.getFullPathName());
        return;
    }

    // A null window is allowed; then only the message appears.
    if (window != nullptr)
        window->setVisible (false);

    BV_DialogService::get().showMessage ("Vessmor", "Please, restart your DAW to apply the new saved settings.");
}

void SettingsGUI::cancel()
{
    // Leaves the record untouched, while the rows keep whatever was picked in them.
    if (window != nullptr)
        window->setVisible (false);
}

//==============================================================================
BV_SettingsDocumentWindow::BV_SettingsDocumentWindow()
    : juce::DocumentWindow ("Settings", juce::Colour (0xff808080), juce::DocumentWindow::closeButton, false)
{
}

void BV_SettingsDocumentWindow::closeButtonPressed()
{
    // Hides instead of deleting, because this window is a member of BV_SettingsWindow and does not
    // own its content.
    setVisible (false);
}

//==============================================================================
BV_SettingsWindow::BV_SettingsWindow (juce::Component& main, BV_Plugin_Settings& s)
    : mainWindow (main), settings (s), content (s, &documentWindow)
{
    // documentWindow is declared before content, so it is already constructed when content
    // receives its address. Passing true resizes the window to the content's 400 by 300.
    documentWindow.setContentNonOwned (&content, true);
    documentWindow.setVisible (false);
}

BV_SettingsWindow::~BV_SettingsWindow()
{
    // Detaches the content in the body, before any member is destroyed. content is declared last
    // and so is destroyed first, and the document window must not still point at it then.
    documentWindow.clearContentComponent();
}

void BV_SettingsWindow::show()
{
    documentWindow.setAlwaysOnTop (true);
    // The content is attached again on every show, which also sizes the window to the content
    // again.
    documentWindow.setContentNonOwned (&content, true);

    // addToDesktop runs only once; later shows reuse the existing desktop peer.
    if (! documentWindow.isOnDesktop())
        documentWindow.addToDesktop();

    // Centred over the editor at the window's current size each time the window is shown.
    documentWindow.centreAroundComponent (&mainWindow, documentWindow.getWidth(), documentWindow.getHeight());
    documentWindow.setVisible (true);
}

void BV_SettingsWindow::hide()
{
    documentWindow.setVisible (false);
}

bool BV_SettingsWindow::isShowing() const
{
    return documentWindow.isVisible();
}

} // namespace brevane
