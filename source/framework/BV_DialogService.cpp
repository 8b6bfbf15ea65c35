/*
 * Provides the process-wide dialog service: get() returns a replacement installed through an
 * atomic pointer, else a native service built on first use. The native service opens JUCE's
 * asynchronous file choosers and message boxes. File choosers are kept in a list; each is marked
 * answered from its callback and removed the next time a chooser opens. Folder and web-page
 * requests go to the desktop launcher, whose result is dropped.
 */
#include "BV_DialogService.h"
#include "BV_DesktopLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>

namespace brevane
{

namespace
{
    // Atomic so get() and setReplacement() read and swap it in one step; null means the native
    // service.
    std::atomic<BV_DialogService*> replacementService { nullptr };
}

BV_DialogService& BV_DialogService::get()
{
    if (auto* replacement = replacementService.load())
        return *replacement;

    // A function-local static, built on the first call made with no replacement installed, and
    // kept until the program ends.
    static BV_NativeDialogService native;
    return native;
}

BV_DialogService* BV_DialogService::setReplacement (BV_DialogService* replacement)
{
    // Returns the old pointer so a caller such as BV_ScopedDialogService can put it back.
    return replacementService.exchange (replacement);
}

//==============================================================================
struct BV_NativeDialogService::OpenChooser
{
    std::unique_ptr<juce::FileChooser> chooser;
    // Set from the chooser's callback; launch() erases only entries that have it.
    bool answered = false;
};

BV_NativeDialogService::BV_NativeDialogService() = default;
BV_NativeDialogService::~BV_NativeDialogService() = default;

void BV_NativeDialogService::launch (const juce::String& title, const juce::File& startingPoint,
                                     const juce::String& patterns, int flags, FileAnswer answer)
{
    // A chooser must outlive its dialog; answered ones go when the next one opens.
    choosers.erase (std::remove_if (choosers.begin(), choosers.end(), [] (const auto& c) { return c->answered; }),
                    choosers.end());

    auto open = std::make_unique<OpenChooser>();
    open->chooser = std::make_unique<juce::FileChooser> (title, startingPoint, patterns, true);
    // The raw pointer stays valid after the move, since the vector owns the same OpenChooser until
    // it is answered.
    auto* entry = open.get();
    choosers.push_back (std::move (open));

    // The entry is marked first, so it is removed on the next launch even when no answer function
    // was given.
    entry->chooser->launchAsync (flags, [entry, answer = std::move (answer)] (const juce::FileChooser& chooser)
    {
        entry->answered = true;
        if (answer != nullptr)
            answer (chooser.getResult());
    });
}

void BV_NativeDialogService::chooseFileToSave (const juce::String& title, const juce::File& startingPoint,
                                               const juce::String& filePatterns, FileAnswer answer)
{
    launch (title, startingPoint, filePatterns,
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (answer));
}

void BV_NativeDialogService::chooseFolder (const juce::String& title, const juce::File& startingPoint, FileAnswer answer)
{
    // No patterns are given, since only folders can be chosen.
    launch (title, startingPoint, {},
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
            std::move (answer));
}

void BV_NativeDialogService::askOkCancel (const juce::String& title, const juce::String& message, OkCancelAnswer answer)
{
    juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                           .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                           .withTitle (title)
                                           .withMessage (message)
                                           .withButton ("OK")
                                           .withButton ("Cancel"),
                                       [answer = std::move (answer)] (int result)
                                       {
                                           // JUCE's two-button box gives 1 for the first button,
                                           // 0 for the second and for Escape.
                                           if (answer != nullptr)
                                               answer (result == 1);
                                       });
}

void BV_NativeDialogService::showMessage (const juce::String& title, const juce::String& message)
{
    // A null callback: the box's result is never read.
    juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                           .withIconType (juce::MessageBoxIconType::InfoIcon)
                                           .withTitle (title)
                                           .withMessage (message)
                                           .withButton ("OK"),
                                       nullptr);
}

void BV_NativeDialogService::revealFolder (const juce::File& folder)
{
    // The bool from openFolder is dropped; a failure reaches no caller.
    desktop::openFolder (folder);
}

void BV_NativeDialogService::openWebPage (const juce::URL& url)
{
    // toString(true) keeps the query parameters; the launcher then parses the text and opens
    // nothing when it is rejected.
    desktop::openWebPage (url.toString (true));
}

} // namespace brevane
