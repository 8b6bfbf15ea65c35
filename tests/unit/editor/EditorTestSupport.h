#pragma once

#include "controls/BV_Animation.h"
#include "controls/BV_ImageButton.h"
#include "controls/BV_SmallControls.h"
#include "controls/FilmStripKnob.h"
#include "controls/LevelMeter.h"
#include "editor/BV_Plugin_Window.h"
#include "editor/BV_VessmorUI.h"
#include "editor/VessmorAudioProcessorEditor.h"
#include "framework/BV_DialogService.h"
#include "framework/BV_NewAboutComponent.h"
#include "framework/BV_NewsFeedComponent.h"
#include "framework/BV_PresetMenu.h"
#include "framework/BV_SettingsWindow.h"
#include "processor/VessmorAudioProcessor.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace vessmor::test
{

// Runs the message loop until the condition holds, for work JUCE posts to it (button clicks,
// asynchronous combo-box changes). The limit only keeps a broken test from hanging.
template <typename Condition>
bool dispatchUntil (Condition condition)
{
    for (int i = 0; i < 500 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

// Stands in for the user at every dialog and records what was asked; web pages are only
// recorded, never opened.
class RecordingDialogs final : public brevane::BV_DialogService
{
public:
    RecordingDialogs() : scope (*this) {}

    juce::File chooseFileToSave (const juce::String& title, const juce::File&, const juce::String&) override
    {
        asked.add ("save: " + title);
        return {};
    }

    juce::File chooseFolder (const juce::String& title, const juce::File& start) override
    {
        asked.add ("folder: " + title + " | " + start.getFullPathName());
        if (folderAnswers.empty())
            return {};
        auto answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }

    bool askOkCancel (const juce::String& title, const juce::String& message) override
    {
        asked.add ("ask: " + title + " | " + message);
        return okAnswer;
    }

    void showMessage (const juce::String& title, const juce::String& message) override
    {
        asked.add ("message: " + title + " | " + message);
    }

    void revealFolder (const juce::File& folder) override { asked.add ("reveal: " + folder.getFullPathName()); }

    void openWebPage (const juce::URL& url) override { webPages.add (url.toString (true)); }

    juce::StringArray asked, webPages;
    std::deque<juce::File> folderAnswers;
    bool okAnswer = false;

private:
    brevane::BV_ScopedDialogService scope;
};

// Counts what reaches the host: value writes and change gestures.
class HostRecorder final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.add (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.add (index); }

    juce::Array<int> changed, begun, ended;
};

// A processor with its editor, as a host holds them, plus recorders for host and dialogs.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<VessmorAudioProcessor>();
        openEditor();
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
    }

    void openEditor()
    {
        editor.reset (static_cast<VessmorAudioProcessorEditor*> (processor->createEditor()));
        processor->addListener (&host);
    }

    void closeEditor()
    {
        processor->removeListener (&host);
        editor.reset();
    }

    BV_Plugin_Window& window() { return editor->getWindow(); }
    VessmorAudioProcessor::Parameter& parameter (brevane::ParameterIndex index) { return *processor->parameters[(size_t) index]; }

    RecordingDialogs dialogs;
    HostRecorder host;
    std::unique_ptr<VessmorAudioProcessor> processor;
    std::unique_ptr<VessmorAudioProcessorEditor> editor;
};

} // namespace vessmor::test
