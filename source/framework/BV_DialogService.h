#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace brevane
{

// The dialogs the framework asks the user with. The product runs JUCE's native ones; tests
// install a replacement that answers for the user. Message thread only.
//
// Questions return at once and answer later on the message thread (modal loops are off: a loop
// nested in a host's call would let the host free the editor or the instance under the
// dialog). By then the asker may be gone, so every answer checks that its owner still lives.
class BV_DialogService
{
public:
    using FileAnswer = std::function<void (const juce::File&)>; // File() when cancelled
    using OkCancelAnswer = std::function<void (bool)>;           // true for OK

    virtual ~BV_DialogService() = default;

    // A save-mode file chooser that warns before overwriting.
    virtual void chooseFileToSave (const juce::String& title, const juce::File& startingPoint,
                                   const juce::String& filePatterns, FileAnswer) = 0;

    // A folder chooser.
    virtual void chooseFolder (const juce::String& title, const juce::File& startingPoint, FileAnswer) = 0;

    // An OK/Cancel question.
    virtual void askOkCancel (const juce::String& title, const juce::String& message, OkCancelAnswer) = 0;

    // An information box with one button; nothing waits for it.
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

// The product's dialogs: JUCE's native file chooser and message boxes, asynchronous. Pages and
// folders go to the desktop without a shell (BV_DesktopLauncher); pages only when
// BV_WebAddress accepts them.
class BV_NativeDialogService final : public BV_DialogService
{
public:
    BV_NativeDialogService();
    ~BV_NativeDialogService() override;

    void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, FileAnswer) override;
    void chooseFolder (const juce::String&, const juce::File&, FileAnswer) override;
    void askOkCancel (const juce::String&, const juce::String&, OkCancelAnswer) override;
    void showMessage (const juce::String&, const juce::String&) override;
    void revealFolder (const juce::File&) override;
    void openWebPage (const juce::URL&) override;

private:
    void launch (const juce::String& title, const juce::File& startingPoint,
                 const juce::String& patterns, int flags, FileAnswer);

    struct OpenChooser;
    std::vector<std::unique_ptr<OpenChooser>> choosers; // each lives until its answer is given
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
