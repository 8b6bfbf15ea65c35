#include "BV_DialogService.h"
#include "BV_DesktopLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace brevane
{

namespace
{
    std::atomic<BV_DialogService*> replacementService { nullptr };
}

BV_DialogService& BV_DialogService::get()
{
    if (auto* replacement = replacementService.load())
        return *replacement;

    static BV_NativeDialogService native;
    return native;
}

BV_DialogService* BV_DialogService::setReplacement (BV_DialogService* replacement)
{
    return replacementService.exchange (replacement);
}

//==============================================================================
juce::File BV_NativeDialogService::chooseFileToSave (const juce::String& title,
                                                     const juce::File& startingPoint,
                                                     const juce::String& filePatterns)
{
    juce::FileChooser chooser (title, startingPoint, filePatterns, true);
    return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
}

juce::File BV_NativeDialogService::chooseFolder (const juce::String& title, const juce::File& startingPoint)
{
    juce::FileChooser chooser (title, startingPoint, {}, true);
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
}

bool BV_NativeDialogService::askOkCancel (const juce::String& title, const juce::String& message)
{
    return juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message);
}

void BV_NativeDialogService::showMessage (const juce::String& title, const juce::String& message)
{
    juce::NativeMessageBox::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message);
}

void BV_NativeDialogService::revealFolder (const juce::File& folder)
{
    desktop::openFolder (folder);
}

void BV_NativeDialogService::openWebPage (const juce::URL& url)
{
    desktop::openWebPage (url.toString (true));
}

} // namespace brevane
