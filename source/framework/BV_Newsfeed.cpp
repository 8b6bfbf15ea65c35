/*
 * Fetches the news feed over http or https on a background thread, parses its JSON and holds it
 * against the news file, while the processor polls for the result on the message thread.
 * BV_NewsfeedThread::run makes one attempt: fetchBody follows redirects itself and readBody reads
 * with a size cap, then parseFeed and compareWithNewsFile build the state, fetchDone publishes it,
 * and while anything is unread the thread waits to be asked to write the read marks.
 * BV_NewsfeedProcessor::start creates the thread and a 500 ms timer; timerCallback copies the
 * result under its lock once fetchDone is seen, and markAllRead updates those copies and wakes the
 * thread to write the file. A stop cancels any stream in flight through exitSignalSent.
 */
#include "BV_Newsfeed.h"
#include "BV_JsonReader.h"
#include "BV_Plugin_Settings.h"
#include "BV_WebAddress.h"

#include <cmath>
#include <limits>

namespace brevane
{

namespace
{
    // An "id" as an int: missing reads 0; anything but a whole number in int range is unusable.
    std::optional<int> readId (const juce::var& value)
    {
        if (value.isVoid())
            return 0;

        if (value.isInt())
            return (int) value;

        // JSON numbers may arrive as int64 or double: 42.0 gives 42, while 42.5 or 3e10 (beyond
        // int range) is refused.
        if (value.isInt64() || value.isDouble())
        {
            const auto number = value.isInt64() ? (double) (juce::int64) value : (double) value;

            if (std::isfinite (number) && std::floor (number) == number
                && number >= (double) std::numeric_limits<int>::min()
                && number <= (double) std::numeric_limits<int>::max())
                return (int) number;
        }

        return std::nullopt;
    }

    juce::String readText (const juce::var& value)
    {
        // Numbers, null and other non-strings read as empty text.
        return value.isString() ? value.toString() : juce::String();
    }

    bool isRedirect (int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    // The variable that gives curl a proxy for a plain-http request, or nothing. A proxy reads
    // such a request whole, credential included. curl itself skips HTTP_PROXY and obeys
    // no_proxy; both are left out of this reckoning, so it can only err towards keeping the
    // credential back.
    juce::String proxyVariableForPlainHttp()
    {
        // The first variable with a non-blank value wins, lower case checked before upper case.
        for (const auto* name : { "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY" })
            if (juce::SystemStats::getEnvironmentVariable (name, {}).trim().isNotEmpty())
                return name;

        return {};
    }
}

//==============================================================================
namespace newsfeed
{

juce::String buildRequestUrl (const juce::String& baseUrl, const juce::String& path)
{
    const auto base = baseUrl.trim();
    if (base.isEmpty())
        return {};

    return base + (base.endsWithChar ('/') ? "" : "/") + (path.startsWithChar ('/') ? path.substring (1) : path);
}

juce::String buildRequestHeaders (const juce::String& credential)
{
    juce::String headers;
    headers << "Content-Type: application/json\r\n"
            << "User-Agent: " << userAgent << "\r\n";

    if (credential.isNotEmpty())
    {
        // A line break in the setting must not smuggle in headers of its own.
        headers << "Authorization: Basic " << juce::Base64::toBase64 (credential.removeCharacters ("\r\n")) << "\r\n";
    }

    return headers;
}

juce::String addTrackingQuery (const juce::String& url, const juce::String& tag)
{
    const auto hashIndex = url.indexOfChar ('#');
    const auto beforeFragment = hashIndex < 0 ? url : url.substring (0, hashIndex);
    const auto fragment = hashIndex < 0 ? juce::String() : url.substring (hashIndex);

    return beforeFragment + (beforeFragment.containsChar ('?') ? "&" : "?")
           + "utm_source=" + tag + "&utm_medium=newsfeed&utm_campaign=plugin_newsfeed" + fragment;
}

bool isWebUrl (const juce::String& text)
{
    return BV_WebAddress::parse (text).has_value();
}

juce::Array<BV_NewsItem> parseFeed (const juce::String& body, const juce::String& tag)
{
    juce::Array<BV_NewsItem> result;

    juce::var parsed;
    // The depth limit makes the reader refuse deeper nesting instead of parsing it.
    if (const auto json = BV_JsonReader::parse (body, maxJsonDepth, parsed); json.failed())
    {
        juce::Logger::writeToLog ("Newsfeed: no news, the response is not JSON (" + json.getErrorMessage() + ")");
        return result;
    }

    if (! parsed.isArray())
    {
        juce::Logger::writeToLog ("Newsfeed: no news, the response is not a JSON array");
        return result;
    }

    int keptInFeed = 0;

    for (const auto& element : *parsed.getArray())
    {
        // Elements that are not objects are skipped without a log line.
        if (! element.isObject())
            continue;

        const auto id = readId (element.getProperty ("id", {}));
        const auto tags = readText (element.getProperty ("tags", {}));

        // Elements with an unusable id or another tag are dropped before counting, so they do not
        // use up maxItems.
        if (! id.has_value() || (tags != tag && tags != "news"))
            continue;

        // Counting goes on past maxItems so the log can give the full number: 1200 kept elements
        // yield 1000 items and a log line saying 1200.
        if (++keptInFeed > maxItems)
            continue;

        BV_NewsItem item;
        item.id = *id;
        item.title = readText (element.getProperty ("title", {}));
        // An element without a url still gets the query, leaving a url that starts with
        // "?utm_source=".
        item.url = addTrackingQuery (readText (element.getProperty ("url", {})), tag);
        item.tags = tags;
        item.read = false;
        // This flag picks the star icon and keeps the item out of the greyed style in the menu.
        item.isForThisPlugin = tags == tag;
        result.add (item);
    }

    if (keptInFeed > maxItems)
        juce::Logger::writeToLog ("Newsfeed: the feed holds " + juce::String (keptInFeed) + " news items; only the first "
                                  + juce::String (maxItems) + " (the newest) are kept");

    return result;
}

juce::File newsFileFor (const BV_Plugin_Settings& settings)
{
    const auto settingsFile = settings.getSettingsFileToWrite();

    // Only logged; the file is placed beside the settings file either way.
    if (! juce::File::isAbsolutePath (settings.settingsPath))
        juce::Logger::writeToLog ("Newsfeed: the settings folder \"" + settings.settingsPath + "\" is not an absolute path; the news file is kept in "
                                  + settingsFile.getParentDirectory().getFullPathName());

    return settingsFile.getSiblingFile (fileName);
}

} // namespace newsfeed

//==============================================================================
BV_NewsfeedThread::BV_NewsfeedThread (BV_NewsfeedEndpoint endpointToUse, juce::String tag, juce::String newsFilePath)
    : juce::Thread ("Newsfeed Thread"),
      endpoint (std::move (endpointToUse)),
      productTag (std::move (tag)),
      newsFile (newsFilePath.isEmpty() ? juce::File() : juce::File (newsFilePath))
{
    // Listening to itself makes exitSignalSent run whenever an exit is signalled, including from
    // stop().
    addListener (this);
}

BV_NewsfeedThread::~BV_NewsfeedThread()
{
    // Stop first, while still listening, so a stop here still cancels a stream in flight.
    stop();
    removeListener (this);
}

void BV_NewsfeedThread::stop (int timeoutMs)
{
    stopThread (timeoutMs);
}

void BV_NewsfeedThread::exitSignalSent()
{
    // Called on the stopping thread: a request stuck in connect or read ends at once.
    const juce::ScopedLock sl (streamLock);
    // activeStream is set and cleared under this lock by fetchBody, so it is non-null only while
    // that stream exists; a stop between hops is caught by the threadShouldExit check fetchBody
    // makes under the same lock.
    if (activeStream != nullptr)
        activeStream->cancel();
}

void BV_NewsfeedThread::run()
{
    // One attempt: a failed one is final for this instance.
    juce::Array<BV_NewsItem> items;
    // Without a body the list stays empty and still goes to the file comparison: offline against a
    // file of three entries counts as changed with nothing unread.
    if (auto body = fetchBody())
        items = newsfeed::parseFeed (*body, productTag);

    // Stopped early, nobody looks at the result: the file is left alone.
    if (! threadShouldExit())
        state = newsfeed::compareWithNewsFile (newsFile, items);

    // The release store pairs with the acquire load in isFetchDone, so a reader that sees true
    // also sees the complete state.
    fetchDone.store (true, std::memory_order_release);
    // Wakes callers blocked in waitUntilFetched.
    finished.signal();

    // The thread stays alive only while there is something left to mark read.
    if (state.unreadCount > 0)
        waitToMarkAllRead();
}

void BV_NewsfeedThread::requestMarkAllRead()
{
    // The flag is stored before notify, and the wait loop checks it before sleeping, so a request
    // is not missed.
    markAllReadRequested.store (true);
    notify();
}

void BV_NewsfeedThread::waitToMarkAllRead()
{
    // A request made before the stop is written before the thread ends.
    while (! markAllReadRequested.load())
    {
        // The flag is checked before the exit, so a request made before the stop is still written;
        // a stop without one leaves the file untouched.
        if (threadShouldExit())
            return;
        // Sleeps until notify from requestMarkAllRead or the exit signal from stop.
        wait (-1);
    }

    newsfeed::writeNewsFile (newsFile, state.fetched, true);
}

std::optional<juce::String> BV_NewsfeedThread::fetchBody()
{
    const auto configured = BV_WebAddress::parse (newsfeed::buildRequestUrl (endpoint.baseUrl, endpoint.path));
    if (! configured.has_value())
        return std::nullopt;

    // With a credential set, an address that may not carry it gets no request at all.
    if (endpoint.credential.isNotEmpty() && ! configured->mayCarryCredential())
    {
        juce::Logger::writeToLog ("Newsfeed: no request, the credential would go unencrypted to " + configured->host);
        return std::nullopt;
    }

    auto credential = endpoint.credential;

    // Over plain http behind a proxy the request still goes out, only without the credential.
    if (credential.isNotEmpty() && configured->scheme == "http")
    {
        if (const auto proxy = proxyVariableForPlainHttp(); proxy.isNotEmpty())
        {
            juce::Logger::writeToLog ("Newsfeed: the credential is not sent, " + proxy
                                      + " names a proxy, which would read it over plain http");
            credential = {};
        }
    }

    // Redirects are followed here rather than by curl, which would also go to ftp and would
    // decide alone where the credential goes: only http(s), and the credential only to the
    // configured scheme, host and port, and never again once a hop has left them.
    auto address = *configured;
    bool leftTheEndpoint = false;

    // maxRedirects of 5 allows six requests, the first plus five hops; a sixth redirect ends with
    // nothing.
    for (int hop = 0; hop <= newsfeed::maxRedirects; ++hop)
    {
        // Sticky: once a hop leaves the configured origin, later hops carry no credential even if
        // they come back to it.
        leftTheEndpoint = leftTheEndpoint || ! address.isSameOrigin (*configured);
        const auto hopCredential = leftTheEndpoint ? juce::String() : credential;

        // Unparsed, so the request goes to exactly the text that was checked.
        juce::WebInputStream stream (juce::URL::createWithoutParsing (address.toString()), false);
        stream.withExtraHeaders (newsfeed::buildRequestHeaders (hopCredential))
              .withConnectionTimeout (newsfeed::connectionTimeoutMs)
              .withNumRedirectsToFollow (0);

        {
            const juce::ScopedLock sl (streamLock);
            if (threadShouldExit())
                return std::nullopt;
            activeStream = &stream;
        }

        const auto result = [&]() -> std::pair<std::optional<juce::String>, juce::String>
        {
            // A failed connection or a stop yields neither body nor location, which ends the
            // fetch.
            if (! stream.connect (nullptr) || threadShouldExit())
                return {};

            const auto status = stream.getStatusCode();

            if (isRedirect (status))
            {
                const auto headers = stream.getResponseHeaders();
                for (const auto& key : headers.getAllKeys())
                    if (key.trim().equalsIgnoreCase ("Location"))
                        return { std::nullopt, headers[key].trim() };
                // A redirect without a Location header ends the fetch.
                return {};
            }

            if (status != 200)
                return {};

            return { readBody (stream), {} };
        }();

        {
            const juce::ScopedLock sl (streamLock);
            activeStream = nullptr;
        }

        // A body ends the loop; no body and no location means failure.
        if (result.first.has_value() || result.second.isEmpty())
            return result.first;

        const auto next = address.resolve (result.second);
        // A location that does not resolve to an accepted address ends the fetch.
        if (! next.has_value())
            return std::nullopt;

        address = *next;
    }

    // Reached only after one redirect too many.
    return std::nullopt;
}

std::optional<juce::String> BV_NewsfeedThread::readBody (juce::WebInputStream& stream)
{
    juce::MemoryOutputStream body;
    char buffer[8192];

    while (! stream.isExhausted())
    {
        if (threadShouldExit())
            return std::nullopt;

        const auto n = stream.read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            break;

        body.write (buffer, (size_t) n);

        // Checked after each write, so the limit can be passed by up to one 8 KB chunk before the
        // body is refused; one byte over 1 MiB already fails.
        if (body.getDataSize() > (size_t) newsfeed::maxBodyBytes)
            return std::nullopt;
    }

    // A transfer cut short is not a feed, even when its start happens to parse.
    if (stream.isError() || threadShouldExit())
        return std::nullopt;

    const auto* data = static_cast<const char*> (body.getData());
    const auto size = (int) body.getDataSize();

    // A body that is not valid UTF-8 is refused whole.
    if (! juce::CharPointer_UTF8::isValidString (data, size))
        return std::nullopt;

    return juce::String::fromUTF8 (data, size);
}

//==============================================================================
BV_NewsfeedProcessor::~BV_NewsfeedProcessor()
{
    // First: a callback in flight reads the thread and the lists.
    timer.close();

    // The thread writes any read marks already asked for before it ends.
    if (thread != nullptr)
        thread->stop();
}

void BV_NewsfeedProcessor::start (const juce::String& filePath, const BV_NewsfeedEndpoint& endpoint,
                                  bool shouldBeEnabled, const juce::String& tag)
{
    // Meant to be called once per processor.
    jassert (thread == nullptr);

    enabled = shouldBeEnabled;
    if (! enabled)
        return;

    auto path = filePath;
    // An empty path stays empty and means no news file.
    if (path.isNotEmpty() && ! juce::File::isAbsolutePath (path))
    {
        // It would be taken from the host's working folder.
        juce::Logger::writeToLog ("Newsfeed: the news file path \"" + path + "\" is not absolute; what was read is not remembered");
        path = {};
    }

    {
        const juce::ScopedLock sl (lock);
        newsFilePath = path;
    }

    thread = std::make_unique<BV_NewsfeedThread> (endpoint, tag, path);
    thread->startThread();
    timer.start (500);
}

void BV_NewsfeedProcessor::timerCallback()
{
    // Polled every 500 ms until the thread reports fetchDone.
    if (thread == nullptr || ! thread->isFetchDone())
        return;

    {
        const juce::ScopedLock sl (lock);
        // The thread does not change its state after fetchDone (waitToMarkAllRead only reads it),
        // so this copy needs no lock shared with the thread.
        const auto& result = thread->getNewsState();
        fetchedNews = result.fetched;
        storedNews = result.stored;
        unreadCount = result.unreadCount;
    }

    // Set after the copies, so refresh() that sees it also gets the lists.
    newsReady = true;
    // One result per processor: the timer is not started again.
    timer.stop();
}

void BV_NewsfeedProcessor::markAllRead()
{
    const juce::ScopedLock sl (lock);

    // With nothing unread there is no request; this also covers a processor whose thread has not
    // been created, since the count is 0 until timerCallback copies it.
    if (unreadCount <= 0)
        return;

    // What the file holds once the thread has written it.
    storedNews.clearQuick();
    for (const auto& item : fetchedNews)
        storedNews.add ({ item.id, true, item.isForThisPlugin });

    unreadCount = 0;
    // unreadCount is positive only after timerCallback, so the thread exists here and is still
    // waiting in waitToMarkAllRead.
    thread->requestMarkAllRead();
}

int BV_NewsfeedProcessor::getUnreadCount() const
{
    const juce::ScopedLock sl (lock);
    return unreadCount;
}

bool BV_NewsfeedProcessor::hasUnreadNews() const
{
    return getUnreadCount() > 0;
}

juce::Array<BV_NewsItem> BV_NewsfeedProcessor::getFetchedNews() const
{
    const juce::ScopedLock sl (lock);
    return fetchedNews;
}

juce::Array<BV_StoredNewsEntry> BV_NewsfeedProcessor::getStoredNews() const
{
    const juce::ScopedLock sl (lock);
    return storedNews;
}

} // namespace brevane
