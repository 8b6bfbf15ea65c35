#pragma once

#include "MessageLoop.h"
#include "ProcessorTestUtils.h"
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
#include <functional>
#include <memory>

namespace vessmor::test
{

// Runs the message loop until the condition holds, for work JUCE posts to it (button clicks,
// asynchronous combo-box changes). The limit only keeps a broken test from hanging.
template <typename Condition>
bool dispatchUntil (Condition condition)
{
    for (int i = 0; i < 500 && ! condition(); ++i)
        vessmor::test::runMessageLoop (10);
    return condition();
}

// Stands in for the user at every dialog and records what was asked; web pages are only
// recorded, never opened. Answers come at once, or with holdAnswers when the test calls
// answerHeld().
class RecordingDialogs final : public brevane::BV_DialogService
{
public:
    RecordingDialogs() : scope (*this) {}

    void chooseFileToSave (const juce::String& title, const juce::File&, const juce::String&, FileAnswer answer) override
    {
        asked.add ("save: " + title);
        give ([answer] { answer ({}); });
    }

    void chooseFolder (const juce::String& title, const juce::File& start, FileAnswer answer) override
    {
        asked.add ("folder: " + title + " | " + start.getFullPathName());
        juce::File chosen;
        if (! folderAnswers.empty())
        {
            chosen = folderAnswers.front();
            folderAnswers.pop_front();
        }
        give ([answer, chosen] { answer (chosen); });
    }

    void askOkCancel (const juce::String& title, const juce::String& message, OkCancelAnswer answer) override
    {
        asked.add ("ask: " + title + " | " + message);
        give ([answer, ok = okAnswer] { answer (ok); });
    }

    void showMessage (const juce::String& title, const juce::String& message) override
    {
        asked.add ("message: " + title + " | " + message);
    }

    void revealFolder (const juce::File& folder) override { asked.add ("reveal: " + folder.getFullPathName()); }

    void openWebPage (const juce::URL& url) override { webPages.add (url.toString (true)); }

    void answerHeld()
    {
        while (! held.empty())
        {
            auto answer = std::move (held.front());
            held.pop_front();
            answer();
        }
    }

    juce::StringArray asked, webPages;
    std::deque<juce::File> folderAnswers;
    bool okAnswer = false;
    bool holdAnswers = false;

private:
    void give (std::function<void()> answer)
    {
        if (holdAnswers)
            held.push_back (std::move (answer));
        else
            answer();
    }

    std::deque<std::function<void()>> held;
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
