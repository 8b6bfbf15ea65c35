#pragma once

#include "framework/BV_DetachableTimer.h"
#include "framework/BV_NewsFile.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <optional>

namespace brevane
{

class BV_Plugin_Settings;

// Where the feed comes from; all three are settings, none is built into the binary.
struct BV_NewsfeedEndpoint
{
    juce::String baseUrl, path, credential;
};

namespace newsfeed
{
    constexpr const char* productTag = "vessmorfx";
    constexpr const char* userAgent = "Vessmor/1.0";
    constexpr int connectionTimeoutMs = 5000;
    constexpr int maxRedirects = 5;
    constexpr int stopTimeoutMs = 14000;

    // The feed is a few kilobytes; anything far beyond that is not a feed.
    constexpr int maxBodyBytes = 1 << 20;

    // The feed nests two levels; the reader refuses more than this.
    constexpr int maxJsonDepth = 32;

    // Base, "/" when the base lacks one, then the path without its leading "/".
    juce::String buildRequestUrl (const juce::String& baseUrl, const juce::String& path);

    // The request headers, CR LF separated; no Authorization line without a credential.
    juce::String buildRequestHeaders (const juce::String& credential);

    // The feed url with the tracking query, joined with "&" when the url has a query already
    // and kept in front of a fragment.
    juce::String addTrackingQuery (const juce::String& url, const juce::String& productTag);

    // An address BV_WebAddress accepts: the only links and endpoints the service follows or opens.
    bool isWebUrl (const juce::String& url);

    // The kept items of a response body: a JSON array of objects whose "tags" is the product
    // tag or "news", the first maxItems of them. Anything else yields nothing, with a line in
    // the log; an element whose "id" is not a whole number in int range is dropped, since it
    // could not be tracked as read.
    juce::Array<BV_NewsItem> parseFeed (const juce::String& body, const juce::String& productTag);

    // Where the news file goes: beside the settings file the store writes. A settings folder
    // that is not an absolute path would depend on the host's working folder, so, as for the
    // settings file, the default settings folder is used then (and the log says so).
    juce::File newsFileFor (const BV_Plugin_Settings&);
} // namespace newsfeed

//==============================================================================
// Runs the one request of a processor's lifetime and all work on the news file, off the
// message thread: it fetches, holds the result against the file (writing a first one), and,
// while anything is unread, waits to write the read marks when asked.
class BV_NewsfeedThread : public juce::Thread,
                          private juce::Thread::Listener
{
public:
    // No news file with an empty path.
    BV_NewsfeedThread (BV_NewsfeedEndpoint endpoint, juce::String productTag, juce::String newsFilePath = {});
    ~BV_NewsfeedThread() override;

    void run() override;

    // Set once the attempt has ended and the file has been looked at, with or without news;
    // never reset.
    bool isFetchDone() const noexcept { return fetchDone.load (std::memory_order_acquire); }

    // The result; only valid once isFetchDone() is true, and never changed after.
    const BV_NewsState& getNewsState() const noexcept { return state; }
    const juce::Array<BV_NewsItem>& getFetchedItems() const noexcept { return state.fetched; }

    // Rewrites the file with every fetched item read; the thread ends once it has.
    void requestMarkAllRead();

    // Blocks until the attempt has ended or the time is up; for callers that may wait.
    bool waitUntilFetched (int timeoutMs) const { return isFetchDone() || finished.wait (timeoutMs); }

    // Asks the thread to exit, cancels a request in flight, and waits (read marks already
    // asked for are written first).
    void stop (int timeoutMs = newsfeed::stopTimeoutMs);

private:
    void exitSignalSent() override;
    std::optional<juce::String> fetchBody();
    std::optional<juce::String> readBody (juce::WebInputStream&);
    void waitToMarkAllRead();

    const BV_NewsfeedEndpoint endpoint;
    const juce::String productTag;
    const juce::File newsFile;

    BV_NewsState state;
    std::atomic<bool> fetchDone { false };
    std::atomic<bool> markAllReadRequested { false };
    mutable juce::WaitableEvent finished { true };

    // The stream in flight, so that a stop from another thread can cancel it.
    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_NewsfeedThread)
};

//==============================================================================
// Waits for the thread on the message thread and hands its result to the bell; the thread
// does the file work. Message thread only, apart from the thread it owns; it may be destroyed
// on any thread, after the thread has written what it was asked to.
class BV_NewsfeedProcessor
{
public:
    BV_NewsfeedProcessor() = default;
    ~BV_NewsfeedProcessor();

    // Set-up: with `enabled` and a web base URL, starts the thread and the 500 ms timer. With
    // `enabled` false nothing runs and the panel shows no bell; with no usable base URL the
    // service runs but fetches nothing, as if offline. A news file path that is not absolute is
    // refused (logged), as if there were none: nothing is remembered.
    void start (const juce::String& newsFilePath, const BV_NewsfeedEndpoint& endpoint,
                bool enabled, const juce::String& productTag = newsfeed::productTag);

    void timerCallback();
    bool isTimerRunning() const noexcept { return timer.isRunning(); }
    int getTimerInterval() const noexcept { return timer.getInterval(); }

    // When anything is unread: from now on nothing is, and the thread rewrites the file with
    // every item read.
    void markAllRead();

    bool isEnabled() const noexcept { return enabled; }
    bool isNewsReady() const noexcept { return newsReady; }
    int getUnreadCount() const;
    bool hasUnreadNews() const;
    juce::Array<BV_NewsItem> getFetchedNews() const;
    juce::Array<BV_StoredNewsEntry> getStoredNews() const;
    juce::String getNewsFilePath() const { return newsFilePath; }

    // Null before start and when disabled.
    BV_NewsfeedThread* getThread() const noexcept { return thread.get(); }

private:
    juce::CriticalSection lock;
    juce::Array<BV_NewsItem> fetchedNews;
    juce::Array<BV_StoredNewsEntry> storedNews;
    juce::String newsFilePath;
    int unreadCount = 0;
    bool newsReady = false;
    bool enabled = false;
    std::unique_ptr<BV_NewsfeedThread> thread;
    BV_DetachableTimer timer { [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_NewsfeedProcessor)
};

} // namespace brevane
