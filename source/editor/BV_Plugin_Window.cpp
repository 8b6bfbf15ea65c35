/*
 * Builds and drives the plug-in's main window: a header with the logo menu, the preset selector
 * and icon buttons; the pedal panel; a strip of eight parameter controls with two level meters;
 * and the about and settings views. The constructor creates every child, and resized places them
 * from the layout functions. User actions go out as parameter changes wrapped in host gestures, as
 * preset-library calls or as logo-menu actions. Values come back through refreshWindow, which
 * resyncs the preset after host program changes and sets each control from its parameter without
 * notifications, so nothing is written back.
 */
#include "editor/BV_Plugin_Window.h"

#include "controls/BV_Fonts.h"
#include "controls/LevelMeter.h"
#include "controls/BV_SmallControls.h"
#include "controls/pluginLookAndFeel.h"
#include "editor/BV_VessmorUI.h"
#include "editor/BV_WebLinks.h"
#include "framework/BV_ControlContextualMenu.h"
#include "framework/BV_DialogService.h"
#include "framework/BV_NewAboutComponent.h"
#include "framework/BV_NewsFeedComponent.h"
#include "framework/BV_PresetMenu.h"
#include "framework/BV_SettingsWindow.h"

#include "VessmorBinaryData.h"

using namespace brevane;

namespace
{
    const juce::Colour themeDark (theme::dark);
    const juce::Colour themeLight (theme::light);
    const juce::Colour helpBubbleBackground (0xd93f3f3f);
    const juce::Colour helpBubbleForeground (0xd9f0e9de);
    const juce::Colour knobBackground (0xccaba69e);

    // Each strip slot's caption, the parameter it controls, and the value an alt double-click
    // restores.
    struct StripSlotSetup
    {
        const char* caption;
        ParameterIndex parameter;
        float doubleClickValue; // < 0: the parameter's default
    };

    // In layout::StripSlot order.
    constexpr std::array<StripSlotSetup, layout::numStripSlots> stripSlots { {
        { "IN",     kInputGain,  0.5f },
        { "OUT",    kOutputGain, 0.5f },
        { "MIX",    kMix,        1.0f },
        { "SPREAD", kSpread,    -1.0f },
        { "BLEND",  kBlend,     -1.0f },
        { "R. MAX", kMaxRate,   -1.0f },
        { "D. MAX", kMaxDepth,  -1.0f },
        { "SYNC",   kSync,      -1.0f },
    } };

    // Construction order of the strip: IN, OUT, MIX, SPREAD, SYNC, BLEND, R. MAX, D. MAX.
    constexpr std::array<layout::StripSlot, layout::numStripSlots> stripCreationOrder {
        layout::stripIn, layout::stripOut, layout::stripMix, layout::stripSpread,
        layout::stripSync, layout::stripBlend, layout::stripMaxRate, layout::stripMaxDepth
    };
}

//==============================================================================
BV_Plugin_Window::BV_Plugin_Window (VessmorAudioProcessor& p) : processor (&p)
{
    // If the window opens within 500 ms of the processor's creation, the host may restore state
    // after the selector is filled. The first refresh then resyncs the preset once.
    reselectPresetOnFirstTick = juce::Time::getMillisecondCounter() - p.creationTime < 500;
    // The program-change count is recorded so that refreshWindow can tell when the host has
    // changed the program since.
    programChangesShown = p.programChanges.load();

    windowLookAndFeel = std::make_unique<pluginLookAndFeel>();
    // This is set before any child exists, so children without their own look and feel draw with
    // it.
    setLookAndFeel (windowLookAndFeel.get());
    windowLookAndFeel->applyTheme (themeDark, themeLight);

    // The parameters are copied in the processor's order, so parameterFor can index them by
    // ParameterIndex.
    for (auto* parameter : p.parameters)
        parameters.push_back (parameter);

    // The seed comes from the millisecond counter, so each window's Randomize produces a different
    // sequence.
    random.setSeed ((juce::int64) juce::Time::getMillisecondCounter());

    logo = juce::Drawable::createFromImageData (VessmorBinaryData::logo_svg, VessmorBinaryData::logo_svgSize);
    // If the logo data cannot be read, no logo is shown; resized checks for null too.
    if (logo != nullptr)
    {
        addAndMakeVisible (*logo);
        // Black in the drawing is recoloured to the light theme colour.
        logo->replaceColour (juce::Colour (0xff000000), themeLight);
    }

    createHeader();

    background = juce::ImageCache::getFromMemory (VessmorBinaryData::background_png, VessmorBinaryData::background_pngSize);

    // The pedal reports drag starts through the action listener so that they mark the preset as
    // modified.
    pedal = std::make_unique<BV_VessmorUI> (p.parametersByName);
    addAndMakeVisible (*pedal);
    pedal->addActionListener (this);

    createControlStrip();

    aboutBox = std::make_unique<BV_NewAboutComponent>();
    addChildComponent (*aboutBox);

    settingsWindow = std::make_unique<BV_SettingsWindow> (*this, *p.settings);

    // This runs after every child has been added, because it only walks children that exist when
    // it runs.
    leaveKeysToTheHost (*this);

    // The first paint already shows the lamp, the knobs and the switches where they stand.
    showParameterValues();
}

void BV_Plugin_Window::leaveKeysToTheHost (juce::Component& component)
{
    // Keys belong to the host (space runs its transport): no control of the pedal takes the
    // keyboard focus, so a key never moves a knob, flips a switch or picks a menu item, and a
    // menu that has closed can't act on the next arrow key. Text fields opened on purpose
    // take the focus for as long as they are open.
    for (auto* child : component.getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
        leaveKeysToTheHost (*child);
    }
}

BV_Plugin_Window::~BV_Plugin_Window()
{
    // Each look and feel is detached from the components using it, so none still refers to one
    // that is destroyed with the window.
    pedal->removeActionListener (this);

    inputMeter->setLookAndFeel (nullptr);
    outputMeter->setLookAndFeel (nullptr);
    logoMenu->setLookAndFeel (nullptr);
    presetMenu->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void BV_Plugin_Window::createHeader()
{
    logoMenu = std::make_unique<BV_ComboBox> ("logoMenu");
    logoMenu->setLookAndFeel (windowLookAndFeel.get());
    // Everything but the text is transparent, so the logo drawn beneath shows through and the box
    // acts as a clickable area over it.
    logoMenu->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    logoMenu->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    logoMenu->setColour (juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);
    logoMenu->setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
    logoMenu->setColour (juce::ComboBox::textColourId, themeLight);
    *logoMenu->getRootMenu() = makeLogoMenu();
    logoMenu->addListener (this);
    addAndMakeVisible (*logoMenu);

    presetMenu = std::make_unique<BV_PresetMenu> (*processor, *processor->settings);
    presetMenu->setJustificationType (juce::Justification::centred);
    presetMenu->setLookAndFeel (windowLookAndFeel.get());
    presetMenu->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    presetMenu->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    presetMenu->setColour (juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);
    presetMenu->setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffececec));
    presetMenu->setColour (juce::ComboBox::textColourId, themeLight);
    presetMenu->setTextWhenNothingSelected ("Default");
    // This keeps currentPresetName in step with every preset the library loads, not only those
    // loaded from this window.
    presetMenu->getLibrary().onPresetLoaded = [this] { currentPresetName = processor->getCurrentPresetName(); };
    presetMenu->initialiseForEditor();
    currentPresetName = processor->getCurrentPresetName();
    addAndMakeVisible (*presetMenu);

    // Each entry points at the member that receives its button, so one loop can create and store
    // all seven.
    struct ButtonSetup
    {
        std::unique_ptr<BV_TextButton>* button;
        juce::String text;
        const char* help;
        juce::Font font;
    };

    const ButtonSetup setups[] = {
        { &prevButton,  fonts::iconText (fonts::icons::caretLeft),  "Previous Preset", fonts::awesome (36.0f) },
        { &nextButton,  fonts::iconText (fonts::icons::caretRight), "Next Preset",     fonts::awesome (36.0f) },
        { &saveButton,  fonts::iconText (fonts::icons::floppy),     "Save Preset",     fonts::awesome (28.0f) },
        { &delButton,   fonts::iconText (fonts::icons::times),      "Delete Preset",   fonts::awesome (28.0f) },
        { &randButton,  fonts::iconText (fonts::icons::random),     "Randomize",       fonts::awesome (24.0f) },
        { &resetButton, fonts::iconText (fonts::icons::repeat),     "Reset Preset",    fonts::awesome (24.0f) },
        { &hqButton,    "HQ",                                       "Oversampling",    fonts::myFont (24.0f, true) },
    };

    for (const auto& setup : setups)
    {
        // The HQ button's off colour is the light colour at half alpha, so its off state looks
        // dimmer than its on state.
        const bool isHq = setup.button == &hqButton;
        auto button = std::make_unique<BV_TextButton> (isHq ? themeLight.withAlpha ((juce::uint8) 0x80) : themeLight,
                                                       themeLight);
        button->setButtonText (setup.text);
        button->setButtonFont (setup.font);
        button->addListener (this);
        // Clicking flips the toggle state before buttonClicked runs, which is why the HQ branch
        // there reads the new state.
        button->setClickingTogglesState (true);
        button->helpText = setup.help;
        button->helpEnabled = true;
        button->bubbleParent = this;
        button->setHelpBubbleColours (helpBubbleBackground, helpBubbleForeground, helpBubbleForeground);
        addAndMakeVisible (*button);
        *setup.button = std::move (button);
    }

    // The initial state is set without notification so that setting it does not trigger
    // buttonClicked.
    hqButton->setToggleState (parameterFor (kHQ)->isSwitchedOn(), juce::dontSendNotification);

    newsPanel = std::make_unique<BV_NewsFeedComponent> (processor->newsfeed);
    newsPanel->setGlyphColour (themeLight);
    newsPanel->setGlyphHeight (24);
    newsPanel->setHelpText ("News");
    newsPanel->setHelpEnabled (true);
    newsPanel->setBubbleParent (this);
    addChildComponent (*newsPanel);
    // The news panel is added hidden and shown only while the news feed is enabled.
    newsPanel->setVisible (processor->newsfeed.isEnabled());
}

void BV_Plugin_Window::createControlStrip()
{
    // The strip arrays are indexed by slot, so this order changes only the order in which children
    // are added.
    for (const auto slot : stripCreationOrder)
    {
        const auto& setup = stripSlots[(size_t) slot];
        auto* parameter = parameterFor (setup.parameter);

        auto caption = std::make_unique<BV_ResizableLabel> (juce::String (setup.caption), juce::String (setup.caption));
        addAndMakeVisible (*caption);
        caption->setJustificationType (juce::Justification::centred);
        caption->setColour (juce::Label::textColourId, themeLight);
        captions[(size_t) slot] = std::move (caption);

        // The sync slot gets a toggle button in place of a knob and skips the knob setup.
        if (slot == layout::stripSync)
        {
            syncButton = std::make_unique<BV_ColorButton>();
            syncButton->buttonLookAndFeel.setColour (juce::TextButton::buttonColourId, knobBackground);
            syncButton->buttonLookAndFeel.setColour (juce::TextButton::buttonOnColourId, themeLight);
            addAndMakeVisible (*syncButton);
            syncButton->addListener (this);
            syncButton->setButtonText ({});
            syncButton->setClickingTogglesState (true);
            // The toggle starts from the parameter's state, again without notification.
            syncButton->setToggleState (parameter->isSwitchedOn(), juce::dontSendNotification);
            continue;
        }

        auto knob = std::make_unique<BV_ColorKnob> (knobBackground, themeLight, parameter, BV_ControlContextualMenu::create);
        addAndMakeVisible (*knob);
        knob->addListener (this);
        // The knobs work in the 0..1 normalised range that parameter values use.
        knob->setRange (0.0, 1.0, 0.0);
        // An alt double-click restores 0.5 for IN and OUT, 1.0 for MIX and the parameter's default
        // for the other knobs.
        knob->setDoubleClickReturnValue (true, setup.doubleClickValue >= 0.0f ? setup.doubleClickValue
                                                                             : parameter->getDefaultValue(),
                                         juce::ModifierKeys::altModifier);
        knob->contextMenuEnabled = true;

        auto& knobLookAndFeel = knob->knobLookAndFeel;
        knobLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, themeDark.withAlpha ((juce::uint8) 0xf2));
        knobLookAndFeel.setColour (juce::PopupMenu::textColourId, themeLight);
        knobLookAndFeel.setColour (juce::PopupMenu::headerTextColourId, themeLight);
        knobLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, themeLight);
        knobLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, themeDark.withAlpha ((juce::uint8) 0xf2));
        stripKnobs[(size_t) slot] = std::move (knob);
    }

    // Only the coloured bars show, straight on the window's background.
    meterLookAndFeel = std::make_unique<LevelMeterLookAndFeel>();
    for (auto id : { LevelMeter::lmTextColour, LevelMeter::lmTicksColour, LevelMeter::lmBackgroundColour,
                     LevelMeter::lmBackgroundClipColour, LevelMeter::lmMeterOutlineColour, LevelMeter::lmMeterBackgroundColour })
        meterLookAndFeel->setColour (id, juce::Colours::transparentBlack);
    meterLookAndFeel->setColour (LevelMeter::lmMeterGradientLowColour, juce::Colour (0xff25a82c));
    meterLookAndFeel->setColour (LevelMeter::lmMeterGradientMidColour, juce::Colour (0xffd5b841));
    meterLookAndFeel->setColour (LevelMeter::lmMeterGradientMaxColour, juce::Colour (0xffa82825));

    inputMeter = std::make_unique<LevelMeter>();
    outputMeter = std::make_unique<LevelMeter>();
    inputMeter->setLookAndFeel (meterLookAndFeel.get());
    outputMeter->setLookAndFeel (meterLookAndFeel.get());
    // The meters read the processor's own meter sources.
    inputMeter->setMeterSource (&processor->inputMeter);
    outputMeter->setMeterSource (&processor->outputMeter);
    addAndMakeVisible (*inputMeter);
    addAndMakeVisible (*outputMeter);
}

juce::PopupMenu BV_Plugin_Window::makeLogoMenu()
{
    juce::PopupMenu menu;
    menu.addItem (visitWebsite, "Visit Brevane Website");
    menu.addItem (openManual, "Open Online Manual");
    menu.addSeparator();

    juce::PopupMenu online;
    online.addItem (youTube, "Brevane YouTube");
    online.addItem (facebookPage, "Facebook Page");
    online.addItem (facebookGroup, "Facebook User Group");
    online.addItem (userArea, "Brevane User Area");
    menu.addSubMenu ("Brevane Online", online);
    menu.addSeparator();

    menu.addItem (about, "About");
    menu.addSeparator();
    menu.addItem (settingsItem, "Settings");
    menu.addSeparator();

    juce::PopupMenu sizes;
    sizes.addItem (sizeSmall, "Small");
    sizes.addItem (sizeDefault, "Default");
    sizes.addItem (sizeBig, "Big");
    menu.addSubMenu ("Size", sizes);
    return menu;
}

juce::Component& BV_Plugin_Window::getInputMeter() noexcept { return *inputMeter; }
juce::Component& BV_Plugin_Window::getOutputMeter() noexcept { return *outputMeter; }

BV_FloatParameterBase* BV_Plugin_Window::parameterFor (ParameterIndex index) const
{
    // There is no range check here; index must lie within parameters.
    return parameters[(size_t) index];
}

//==============================================================================
void BV_Plugin_Window::paint (juce::Graphics& g)
{
    // Drawing is skipped when the clip is empty; an image that failed to load leaves the
    // background unpainted.
    if (background.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (background, 0, 0);
}

void BV_Plugin_Window::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (logo != nullptr)
    {
        const auto logoBounds = logo->getDrawableBounds();
        // The logo is drawn at 24% of its own size, anchored at 24, 24.
        const auto area = juce::Rectangle<float> (24.0f, 24.0f, logoBounds.getWidth() * 0.24f, logoBounds.getHeight() * 0.24f);
        logo->setTransformToFit (area, juce::RectanglePlacement::centred);
    }

    const auto header = layout::computeHeader (w);
    logoMenu->setBounds (header.logoMenu);
    presetMenu->setBounds (header.presetMenu);

    prevButton->setBounds (header.prev);
    nextButton->setBounds (header.next);
    saveButton->setBounds (header.save);
    delButton->setBounds (header.del);
    resetButton->setBounds (header.reset);
    randButton->setBounds (header.rand);
    hqButton->setBounds (header.hq);

    prevButton->setButtonFont (fonts::awesome (36.0f));
    nextButton->setButtonFont (fonts::awesome (36.0f));
    saveButton->setButtonFont (fonts::awesome (28.0f));
    delButton->setButtonFont (fonts::awesome (28.0f));
    resetButton->setButtonFont (fonts::awesome (24.0f));
    randButton->setButtonFont (fonts::awesome (24.0f));
    hqButton->setButtonFont (fonts::myFont (24.0f, true));

    // Placed even while hidden: the service may come on after the layout.
    newsPanel->setBounds (header.newsPanel);

    // The pedal is centred in the window at its face's size.
    pedal->setBounds (layout::centredPanel (w, h, pedal->getFaceBounds().getWidth(), pedal->getFaceBounds().getHeight()));

    const auto strip = layout::computeStrip (w);
    // captions and strip.captions share slot order, so index i pairs each caption with its
    // rectangle.
    for (size_t i = 0; i < captions.size(); ++i)
    {
        captions[i]->setBounds (strip.captions[i]);
        captions[i]->setFont (fonts::myFont (24.0f).withExtraKerningFactor (0.1f));
    }

    for (size_t i = 0; i < stripKnobs.size(); ++i)
        stripKnobs[i]->setBounds (strip.controls[i]);

    // The sync button takes the control rectangle of the sync slot.
    syncButton->setBounds (strip.controls[layout::stripSync]);
    inputMeter->setBounds (strip.inputMeter);
    outputMeter->setBounds (strip.outputMeter);

    // The about box covers the whole window when it is shown.
    aboutBox->setBounds (getLocalBounds());
}

//==============================================================================
int BV_Plugin_Window::stripSlotOf (juce::Slider* slider) const
{
    // A linear search by pointer returns -1 for any slider that is not a strip knob, such as one
    // inside the pedal.
    for (size_t i = 0; i < stripKnobs.size(); ++i)
        if (stripKnobs[i].get() == slider)
            return (int) i;
    return -1;
}

void BV_Plugin_Window::sliderValueChanged (juce::Slider* slider)
{
    const auto slot = stripSlotOf (slider);
    if (slot < 0)
        return;

    auto& knob = *stripKnobs[(size_t) slot];
    // The knob's 0..1 value goes straight to the parameter. Setting showValue makes
    // showParameterValues print the value in the caption in place of the slot's name, and the
    // knob's 300 ms timer restarts on each change.
    parameterFor (stripSlots[(size_t) slot].parameter)->setValueNotifyingHost ((float) knob.getValue());
    knob.showValue = true;
    knob.startTimer (300);
}

void BV_Plugin_Window::sliderDragStarted (juce::Slider* slider)
{
    const auto slot = stripSlotOf (slider);
    if (slot < 0)
        return;

    auto& knob = *stripKnobs[(size_t) slot];
    // The gesture opens at drag start so the host groups the drag's changes; sliderDragEnded
    // closes it.
    parameterFor (stripSlots[(size_t) slot].parameter)->beginChangeGesture();
    knob.showValue = true;
    knob.startTimer (300);
    markPresetModified();
}

void BV_Plugin_Window::sliderDragEnded (juce::Slider* slider)
{
    const auto slot = stripSlotOf (slider);
    if (slot >= 0)
        parameterFor (stripSlots[(size_t) slot].parameter)->endChangeGesture();
}

void BV_Plugin_Window::comboBoxChanged (juce::ComboBox* box)
{
    if (box != logoMenu.get())
        return;

    const auto itemId = logoMenu->getSelectedId();
    // Resetting to 0 without notification clears the shown item, so picking the same item again
    // still fires a change.
    logoMenu->setSelectedId (0, juce::dontSendNotification);
    performLogoMenuItem (itemId);
}

void BV_Plugin_Window::performLogoMenuItem (int itemId)
{
    auto openPage = [] (const juce::URL& url) { BV_DialogService::get().openWebPage (url); };

    auto resizeEditor = [this] (int width, int height)
    {
        // This resizes the enclosing editor, not this component, and does nothing when there is no
        // editor above.
        if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
            editor->setBounds (editor->getX(), editor->getY(), width, height);
    };

    switch (itemId)
    {
        case visitWebsite:  openPage (weblinks::website()); break;
        case openManual:    openPage (weblinks::onlineManual()); break;
        case youTube:       openPage (weblinks::videoChannel()); break;
        case facebookPage:  openPage (weblinks::facebookPage()); break;
        case facebookGroup: openPage (weblinks::facebookGroup()); break;
        case userArea:      openPage (weblinks::userArea()); break;
        case about:
            aboutBox->setVisible (true);
            // The about box comes to the front without taking keyboard focus.
            aboutBox->toFront (false);
            break;
        case settingsItem:  settingsWindow->show(); break;
        case sizeSmall:     resizeEditor (layout::minEditorWidth, layout::minEditorHeight); break;
        case sizeDefault:   resizeEditor (layout::defaultEditorWidth, layout::defaultEditorHeight); break;
        case sizeBig:       resizeEditor (layout::maxEditorWidth, layout::maxEditorHeight); break;
        default: break;
    }
}

void BV_Plugin_Window::buttonClicked (juce::Button* button)
{
    auto& library = presetMenu->getLibrary();

    // Each button is matched by pointer identity against the members.
    if (button == prevButton.get())
        library.selectPrevious();
    else if (button == nextButton.get())
        library.selectNext();
    else if (button == saveButton.get())
        library.savePreset();
    else if (button == delButton.get())
        library.deletePreset();
    else if (button == resetButton.get())
        library.resetPreset();
    else if (button == randButton.get())
        library.randomise (random);
    else if (button == hqButton.get())
        parameterFor (kHQ)->setValueNotifyingHost (hqButton->getToggleState() ? 1.0f : 0.0f);
    else if (button == syncButton.get())
    {
        auto* sync = parameterFor (kSync);
        // Sync flips the parameter's current state rather than reading the button, inside a full
        // gesture.
        setParameterWithGesture (sync, sync->isSwitchedOn() ? 0.0f : 1.0f);
    }
}

void BV_Plugin_Window::actionListenerCallback (const juce::String& message)
{
    // Only drag starts on the pedal mark the preset modified; other pedal messages are ignored.
    if (message == BV_VessmorUI::dragStartMessage)
        markPresetModified();
}

void BV_Plugin_Window::setParameterWithGesture (BV_FloatParameterBase* parameter, float value)
{
    // Begin, set and end together make the host record a single discrete change.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
    markPresetModified();
}

void BV_Plugin_Window::markPresetModified()
{
    presetMenu->getLibrary().markModified();
}

//==============================================================================
void BV_Plugin_Window::refreshWindow()
{
    // A host that restores state right after creating the plug-in may have changed the preset
    // after the selector was filled; a program chosen in the host's own preset list changes it
    // at any time.
    const auto programChanges = processor->programChanges.load();
    // The preset is resynced on the first refresh after a quick open, or whenever the host's
    // program count has moved. Clearing the flag and storing the count makes each event resync
    // once.
    if (reselectPresetOnFirstTick || programChanges != programChangesShown)
    {
        presetMenu->getLibrary().syncWithProcessor();
        currentPresetName = processor->getCurrentPresetName();
        repaint();
        reselectPresetOnFirstTick = false;
        programChangesShown = programChanges;
    }

    // "Unlock All" from any control's menu reaches every parameter within this tick.
    BV_ControlContextualMenu::applyUnlockAllRequests (parameters);

    newsPanel->refresh();
    showParameterValues();
}

void BV_Plugin_Window::showParameterValues()
{
    pedal->refreshFromParameters();

    for (size_t i = 0; i < stripKnobs.size(); ++i)
    {
        auto& knob = *stripKnobs[i];
        auto* parameter = parameterFor (stripSlots[i].parameter);
        const auto value = parameter->getValue();
        // Setting without notification keeps refreshes from calling sliderValueChanged and writing
        // the value back.
        knob.setValue (value, juce::dontSendNotification);
        // The caption shows the parameter's text for the value while showValue is set, and the
        // slot's name otherwise.
        captions[i]->setText (knob.showValue ? parameter->getText (value, 2) : juce::String (stripSlots[i].caption),
                              juce::dontSendNotification);
    }

    // These toggles are set silently so that a refresh never reaches buttonClicked and flips sync
    // again.
    syncButton->setToggleState (parameterFor (kSync)->isSwitchedOn(), juce::dontSendNotification);
    hqButton->setToggleState (parameterFor (kHQ)->isSwitchedOn(), juce::dontSendNotification);
}
