#pragma once

#include "LocalHttpServer.h"
#include "../framework/FrameworkTestSupport.h"
#include "framework/BV_Newsfeed.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

namespace vessmor::test
{

// Three items: one for this product, one general, one for another product.
inline const char* threeItemFeed()
{
    return R"([{"id": 12, "title": "Vessmor 1.1 is out", "url": "https://example.com/vessmor-1-1", "tags": "vessmorfx"},
               {"id": 11, "title": "Winter sale", "url": "https://example.com/sale", "tags": "news"},
               {"id": 10, "title": "Another product", "url": "https://example.com/other", "tags": "otherprodfx"}])";
}

// The text n times over, for bodies that nest far.
inline std::string repeated (const std::string& text, size_t n)
{
    std::string result;
    result.reserve (text.size() * n);
    for (size_t i = 0; i < n; ++i)
        result += text;
    return result;
}

inline juce::String trackingSuffix()
{
    return "?utm_source=vessmorfx&utm_medium=newsfeed&utm_campaign=plugin_newsfeed";
}

// A service pointed at the server's path, run until its first timer tick has used the result.
inline std::unique_ptr<brevane::BV_NewsfeedProcessor> runNewsService (const juce::String& baseUrl,
                                                                      const juce::String& path,
                                                                      const juce::File& newsFile,
                                                                      const juce::String& credential = {})
{
    auto service = std::make_unique<brevane::BV_NewsfeedProcessor>();
    service->start (newsFile.getFullPathName(), { baseUrl, path, credential }, true);

    auto* thread = service->getThread();
    EXPECT_NE (thread, nullptr);
    if (thread != nullptr)
    {
        EXPECT_TRUE (thread->waitUntilFetched (20000));
    }

    service->timerCallback();
    EXPECT_TRUE (service->isNewsReady());
    return service;
}

// Marks the news read and waits until the news thread has written the file and ended.
inline void markAllReadAndWait (brevane::BV_NewsfeedProcessor& service)
{
    service.markAllRead();
    if (auto* thread = service.getThread())
    {
        EXPECT_TRUE (thread->waitForThreadToExit (20000));
    }
}

// Collects what the product logs while it lives, from any thread, instead of printing it.
// Make it before the objects that log and let it outlive them.
class CapturedLog final : public juce::Logger
{
public:
    CapturedLog() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (previous); }

    juce::String text() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return lines.joinIntoString ("\n");
    }

private:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        lines.add (message);
    }

    juce::Logger* const previous;
    mutable std::mutex mutex;
    juce::StringArray lines;
};

inline juce::String newsFileText (const juce::String& itemsXml)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<NEWSFEED>\r\n" + itemsXml + "</NEWSFEED>\r\n";
}

} // namespace vessmor::test
