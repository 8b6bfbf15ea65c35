// The news service as the processor starts and stops it.

#include "MessageLoop.h"
#include "../news/NewsTestSupport.h"
#include "processor/VessmorAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vessmor::test;

namespace
{

// The processor reads the endpoint from its settings file; these tests give it its own folders.
class NewsProcessor : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (server.isRunning()); }

    void writeSettings (const juce::String& extraAttributes)
    {
        writeText (folder / "Brevane/Settings/Vessmor.bvs",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\" "
                   "settingsVersion=\"3\" " + extraAttributes + "/>\r\n");
    }

    LocalHttpServer server;
    TemporaryFolder folder;
    ScopedEnvironment dataHome { "XDG_DATA_HOME", folder.root.getFullPathName() };
};

TEST_F (NewsProcessor, StartsTheNewsThreadWithTheEndpointFromTheSettings)
{
    server.setRoute ("/v1/news", { 200, threeItemFeed() });
    writeSettings ("newsfeedBaseUrl=\"" + server.getBaseUrl() + "\" newsfeedPath=\"/v1/news\" newsfeedCredential=\"a:b\"");

    VessmorAudioProcessor processor;
    auto* thread = processor.newsfeed.getThread();
    ASSERT_NE (thread, nullptr);
    EXPECT_EQ (thread->getThreadName(), "Newsfeed Thread");
    EXPECT_TRUE (processor.newsfeed.isTimerRunning());
    EXPECT_EQ (processor.newsfeed.getTimerInterval(), 500);
    EXPECT_EQ (processor.newsfeed.getNewsFilePath(), processor.settings->settingsPath + "newsfeed.xml");

    ASSERT_TRUE (thread->waitUntilFetched (20000));
    processor.newsfeed.timerCallback();
    EXPECT_EQ (processor.newsfeed.getUnreadCount(), 2);
    EXPECT_TRUE ((folder / "Brevane/Settings/newsfeed.xml").existsAsFile());

    ASSERT_EQ (server.getNumRequests(), 1u);
    EXPECT_EQ (server.getRequests()[0].header ("Authorization"), "Basic " + juce::Base64::toBase64 ("a:b"));
}

// The folder is what the file says; a relative one would be taken from the host's working folder.
TEST_F (NewsProcessor, ARelativeSettingsFolderKeepsTheNewsFileInTheDefaultFolder)
{
    struct HostWorkingFolder
    {
        const juce::File previous = juce::File::getCurrentWorkingDirectory();
        ~HostWorkingFolder() { previous.setAsCurrentWorkingDirectory(); }
    } hostFolder;

    writeSettings ("settingsPath=\"sub/../../escaped-\"");
    ASSERT_TRUE ((folder / "host/sub").createDirectory());
    ASSERT_TRUE ((folder / "host").setAsCurrentWorkingDirectory());

    const CapturedLog log;
    {
        VessmorAudioProcessor processor;
        EXPECT_EQ (processor.newsfeed.getNewsFilePath(), (folder / "Brevane/Settings/newsfeed.xml").getFullPathName());
        ASSERT_NE (processor.newsfeed.getThread(), nullptr);
        ASSERT_TRUE (processor.newsfeed.getThread()->waitUntilFetched (20000));
        processor.newsfeed.timerCallback();
    }

    EXPECT_FALSE ((folder / "escaped-newsfeed.xml").exists());
    EXPECT_TRUE ((folder / "Brevane/Settings/newsfeed.xml").existsAsFile());
    EXPECT_TRUE (log.text().contains ("sub/../../escaped-")) << log.text();
}

TEST_F (NewsProcessor, DisabledOptionStartsNothing)
{
    server.setRoute ("/v1/news", { 200, threeItemFeed() });
    writeSettings ("newsfeedDisabled=\"1\" newsfeedBaseUrl=\"" + server.getBaseUrl() + "\" newsfeedPath=\"/v1/news\"");

    {
        VessmorAudioProcessor processor;
        EXPECT_FALSE (processor.newsfeed.isEnabled());
        EXPECT_EQ (processor.newsfeed.getThread(), nullptr);
        EXPECT_FALSE (processor.newsfeed.isTimerRunning());
    }
    EXPECT_EQ (server.getNumRequests(), 0u);
    EXPECT_FALSE ((folder / "Brevane/Settings/newsfeed.xml").exists());
}

TEST_F (NewsProcessor, DestroyingItDuringAHangingRequestCancelsIt)
{
    server.setRoute ("/v1/news", { 200, {}, {}, true });
    writeSettings ("newsfeedBaseUrl=\"" + server.getBaseUrl() + "\" newsfeedPath=\"/v1/news\"");

    auto processor = std::make_unique<VessmorAudioProcessor>();
    ASSERT_TRUE (server.waitForRequests (1, 10000));

    // The request would only give up after the 5 s time-out; cancelled, it ends well before.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_LT (elapsed, 4000.0);
}

// JUCE's LV2 wrapper makes and frees the processor on the host's thread while the message thread
// runs its timers (the host notifier's 50 ms, the news service's 500 ms): lifetimes end on and
// around their ticks. Under the sanitizers a callback into a freed instance fails the run.
TEST_F (NewsProcessor, TeardownOnAHostThreadWhileTheMessageLoopRuns)
{
    server.setRoute ("/v1/news", { 200, threeItemFeed() });
    writeSettings ("newsfeedBaseUrl=\"" + server.getBaseUrl() + "\" newsfeedPath=\"/v1/news\"");

    std::atomic<bool> done { false };
    std::atomic<int> made { 0 };

    std::thread host ([&]
    {
        for (const int lifetimeMs : { 0, 45, 50, 55, 100, 495, 500, 505, 0, 50, 500 })
        {
            auto processor = std::make_unique<VessmorAudioProcessor>();
            std::this_thread::sleep_for (std::chrono::milliseconds (lifetimeMs));
            processor.reset();
            ++made;
        }
        done = true;
    });

    while (! done.load())
        vessmor::test::runMessageLoop (5);
    host.join();
    vessmor::test::runMessageLoop (50);

    EXPECT_EQ (made.load(), 11);
}

} // namespace
