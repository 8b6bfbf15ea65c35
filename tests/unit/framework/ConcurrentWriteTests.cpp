#include "../news/NewsTestSupport.h"
#include "framework/BV_FrameworkFiles.h"
#include "framework/BV_Plugin_Settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace brevane;
using namespace vessmor::test;

namespace
{

// Several instances, each with its own writer objects, save the settings file, one preset and
// newsfeed.xml at the same moment, over and over, as plug-ins in several hosts may. Whoever
// wins, each file must always be one writer's whole document, to a reader looking at any
// moment and at the end, and no temporary file may be left.
class ConcurrentSaves : public ::testing::Test
{
protected:
    static constexpr int writers = 6;
    static constexpr int rounds = 30;
    static constexpr int newsRounds = 5;

    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());

        for (int k = 0; k < writers; ++k)
        {
            // Large enough that a write takes more than one system call's worth of time.
            auto s = std::make_unique<BV_Plugin_Settings> (folder.root);
            s->initialise();
            s->savedWidth = 1000 + k;
            for (int i = 0; i < 300; ++i)
                s->customSettings.push_back ({ "writer" + juce::String (k) + "_" + juce::String (i), (double) i, i });
            settings.push_back (std::move (s));

            juce::XmlElement preset ("Vessmor_Preset");
            preset.setAttribute ("presetName", "writer " + juce::String (k));
            for (int i = 0; i < 300; ++i)
                preset.setAttribute ("Attribute" + juce::String (i), juce::String (k * 1000 + i));
            presetTexts.add (preset.toString (juce::XmlElement::TextFormat()));

            // Each writer's feed has ids of its own, so its news file tells it apart.
            juce::String feed ("[");
            for (int i = 0; i < 100; ++i)
                feed << (i > 0 ? "," : "") << "{\"id\": " << (k * 1000 + i) << ", \"title\": \"t\", \"url\": \"https://e.example/\", \"tags\": \""
                     << (i % 2 == 0 ? "news" : newsfeed::productTag) << "\"}";
            server.setRoute ("/feed" + juce::String (k), { 200, (feed + "]").toStdString() });
        }
    }

    juce::File settingsFolder() const { return juce::File (settings[0]->settingsPath); }
    juce::File newsFile() const { return settingsFolder().getChildFile ("newsfeed.xml"); }
    juce::File presetFile() const { return folder / "Presets/Shared.bvp"; }

    // The writer whose ids this news file text holds, each marked read; -1 for anything else.
    static int newsWriter (const juce::String& text)
    {
        const auto xml = parseXmlText (text);
        if (xml == nullptr || ! xml->hasTagName ("NEWSFEED") || xml->getNumChildElements() != 100)
            return -1;

        const auto k = xml->getChildElement (0)->getIntAttribute ("newsID") / 1000;
        int i = 0;
        for (auto* e : xml->getChildIterator())
        {
            if (e->getIntAttribute ("newsID") != k * 1000 + i || e->getStringAttribute ("newsRead") != "1"
                || e->getStringAttribute ("isForThisPlugin") != (i % 2 == 0 ? "0" : "1"))
                return -1;
            ++i;
        }
        return k;
    }

    LocalHttpServer server;
    TemporaryFolder folder;
    std::vector<std::unique_ptr<BV_Plugin_Settings>> settings;
    juce::StringArray presetTexts;
};

TEST_F (ConcurrentSaves, EachFileIsAlwaysOneWritersWholeDocumentAndNoTemporaryStays)
{
    writeText (presetFile(), presetTexts[0]);

    // What each writer's settings file looks like when it saves alone.
    const auto settingsFile = settingsFolder().getChildFile ("Vessmor.bvs");
    juce::StringArray settingsTexts;
    for (auto& s : settings)
    {
        ASSERT_TRUE (s->save());
        settingsTexts.add (settingsFile.loadFileAsString());
    }

    // News services that have fetched and have unread news, each marking it read once.
    std::vector<std::vector<std::unique_ptr<BV_NewsfeedProcessor>>> news (writers);
    for (int round = 0; round < newsRounds; ++round)
        for (int k = 0; k < writers; ++k)
            news[(size_t) k].push_back (runNewsService (server.getBaseUrl(), "/feed" + juce::String (k), newsFile()));
    const auto firstNewsText = newsFile().loadFileAsString();

    std::atomic<bool> go { false };
    std::atomic<int> running { writers };
    std::atomic<int> failedWrites { 0 };
    std::vector<std::thread> threads;

    for (int k = 0; k < writers; ++k)
    {
        threads.emplace_back ([&, k]
        {
            while (! go.load())
                std::this_thread::yield();

            for (int round = 0; round < rounds; ++round)
            {
                if (! settings[(size_t) k]->save())
                    ++failedWrites;
                if (! replaceFileWithText (presetFile(), presetTexts[k]))
                    ++failedWrites;
                if (round < newsRounds)
                    news[(size_t) k][(size_t) round]->markAllRead();
            }

            --running;
        });
    }

    // Whatever a reader finds while the writers run. Read as the product reads: File's
    // loadFileAsString stops at the size the path has when it starts, which may be another file's.
    const auto read = [] (const juce::File& f) { return readFileText (f, maxPresetFileBytes).value_or ("(unreadable)"); };
    juce::StringArray seenBroken;
    go = true;
    while (running.load() > 0)
    {
        if (const auto text = read (settingsFile); ! settingsTexts.contains (text))
            seenBroken.add ("settings: " + text.substring (0, 300));
        if (const auto text = read (presetFile()); ! presetTexts.contains (text))
            seenBroken.add ("preset: " + text.substring (0, 300));
        if (const auto text = read (newsFile()); text != firstNewsText && newsWriter (text) < 0)
            seenBroken.add ("news: " + text.substring (0, 300));
    }

    for (auto& t : threads)
        t.join();

    // The news threads write the read marks.
    for (auto& services : news)
        for (auto& service : services)
            EXPECT_TRUE (service->getThread()->waitForThreadToExit (20000));

    EXPECT_EQ (failedWrites.load(), 0);
    EXPECT_TRUE (seenBroken.isEmpty()) << seenBroken.size() << " broken reads, the first: " << seenBroken[0];
    EXPECT_TRUE (settingsTexts.contains (settingsFile.loadFileAsString()));
    EXPECT_TRUE (presetTexts.contains (presetFile().loadFileAsString()));
    EXPECT_GE (newsWriter (newsFile().loadFileAsString()), 0);

    // Only the files themselves (and the settings saves' lock): no hidden temporary, finished or not.
    const auto names = [] (const juce::File& dir)
    {
        juce::StringArray result;
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false))
            result.add (f.getFileName());
        result.sort (false);
        return result;
    };
    EXPECT_EQ (names (settingsFolder()), juce::StringArray (".Vessmor.bvs.lock", "Vessmor.bvs", "newsfeed.xml"));
    EXPECT_EQ (names (presetFile().getParentDirectory()), juce::StringArray ("Shared.bvp"));
}

} // namespace
