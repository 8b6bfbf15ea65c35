#pragma once

#include <juce_core/juce_core.h>

namespace brevane
{

// The native dialogs the framework asks the user with. The product runs JUCE's modal ones;
// tests install a replacement that answers for the user. Message thread only.
class BV_DialogService
{
public:
    virtual ~BV_DialogService() = default;

    // A save-mode file chooser that warns before overwriting; File() when cancelled.
    virtual juce::File chooseFileToSave (const juce::String& title,
                                         const juce::File& startingPoint,
                                         const juce::String& filePatterns) = 0;

    // A folder chooser; File() when cancelled.
    virtual juce::File chooseFolder (const juce::String& title, const juce::File& startingPoint) = 0;

    // An OK/Cancel question; true for OK.
    virtual bool askOkCancel (const juce::String& title, const juce::String& message) = 0;

    // An information box with one button.
    virtual void showMessage (const juce::String& title, const juce::String& message) = 0;

    // Opens the folder in the system's file browser.
    virtual void revealFolder (const juce::File& folder) = 0;

    // Opens a web page in the default browser. Replacements that do not care see nothing
    // happen, so no test ever starts a browser.
    virtual void openWebPage (const juce::URL&) {}

    // The process-wide instance: the native one unless a replacement is installed.
    static BV_DialogService& get();

    // Installs a replacement (nullptr restores the native one); returns the one it replaced.
    static BV_DialogService* setReplacement (BV_DialogService* replacement);
};

// The product's dialogs: JUCE's native file chooser and message boxes, run modally. Pages and
// folders go to the desktop without a shell (BV_DesktopLauncher); pages only when
// BV_WebAddress accepts them.
class BV_NativeDialogService final : public BV_DialogService
{
public:
    juce::File chooseFileToSave (const juce::String&, const juce::File&, const juce::String&) override;
    juce::File chooseFolder (const juce::String&, const juce::File&) override;
    bool askOkCancel (const juce::String&, const juce::String&) override;
    void showMessage (const juce::String&, const juce::String&) override;
    void revealFolder (const juce::File&) override;
    void openWebPage (const juce::URL&) override;
};

// Installs a replacement for its own lifetime.
class BV_ScopedDialogService
{
public:
    explicit BV_ScopedDialogService (BV_DialogService& replacement)
        : previous (BV_DialogService::setReplacement (&replacement)) {}
    ~BV_ScopedDialogService() { BV_DialogService::setReplacement (previous); }

private:
    BV_DialogService* const previous;
    JUCE_DECLARE_NON_COPYABLE (BV_ScopedDialogService)
};

} // namespace brevane
