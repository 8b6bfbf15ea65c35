/*
 * Runs the newsfeed end to end against LocalHttpServer instances on loopback: BV_NewsfeedThread
 * requests the configured path, follows a bounded chain of redirects, sends the Basic credential
 * only to the configured origin and parses the body, while BV_NewsfeedProcessor starts that
 * thread, takes its result in timerCallback and keeps the XML news file that records which ids
 * were read. Fixtures build on one another: NewsFetch owns a server, NewsService adds a temporary
 * folder holding the news file, and NewsCredentialScope and NewsProxy add further servers or
 * environment variables. Each test sets routes first, runs one fetch to completion, then checks
 * the recorded requests, the items, the log or the file.
 */
#include "MessageLoop.h"
#include "NewsTestSupport.h"
#include "framework/BV_FrameworkFiles.h"
#include "framework/BV_Plugin_Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace brevane;
using namespace vessmor::test;

namespace vessmor::test
{
// Defined in the format tests, so both files use the same generated bodies.
std::vector<std::string> malformedNewsBodies (int count, juce::int64 seed);
std::vector<std::string> hostileNewsBodies();
}

namespace
{

using Response = LocalHttpServer::Response;

// The items a fresh thread fetches from the server's path.
juce::Array<BV_NewsItem> fetchOnce (const juce::String& baseUrl, const juce::String& path, const juce::String& credential = {})
{
    // A thread of its own per call, with the endpoint given as base, path and credential and the
    // product tag used for filtering.
    BV_NewsfeedThread thread ({ baseUrl, path, credential }, newsfeed::productTag);
    thread.startThread();
    // Waits at most 20 seconds; the items are taken even if the wait fails, so a hang shows as a
    // failed expectation instead of blocking.
    EXPECT_TRUE (thread.waitUntilFetched (20000));
    return thread.getFetchedItems();
}

class NewsFetch : public ::testing::Test
{
protected:
    // Every test of this fixture needs the server; ASSERT in SetUp skips the body when it could
    // not start.
    void SetUp() override { ASSERT_TRUE (server.isRunning()); }

    LocalHttpServer server;
};

//==============================================================================
TEST_F (NewsFetch, ThreeItemFeedGivesTheTwoKeptItemsWithTrackingUrls)
{
    server.setRoute ("/api/news", { 200, threeItemFeed() });
    const auto items = fetchOnce (server.getBaseUrl(), "/api/news");

    // The same two items as parseFeed gives, so the fetch adds no filtering or reordering of its
    // own.
    ASSERT_EQ (items.size(), 2);
    EXPECT_EQ (items[0].id, 12);
    EXPECT_TRUE (items[0].isForThisPlugin);
    EXPECT_EQ (items[0].url, "https://example.com/vessmor-1-1" + trackingSuffix());
    EXPECT_EQ (items[1].id, 11);
    EXPECT_FALSE (items[1].isForThisPlugin);
    EXPECT_EQ (items[1].url, "https://example.com/sale" + trackingSuffix());
}

TEST_F (NewsFetch, RequestIsOneGetWithAgentTypeAndBasicCredential)
{
    server.setRoute ("/api/news", { 200, "[]" });
    // The base ends in '/' and the path starts with one, yet the target below has a single slash;
    // the credential contains a second colon and is sent whole.
    fetchOnce (server.getBaseUrl() + "/", "/api/news", "reader:s3cret:x");

    const auto requests = server.getRequests();
    // Exactly one request: no retries and no extra requests.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].target, "/api/news");
    EXPECT_EQ (requests[0].header ("User-Agent"), "Vessmor/1.0");
    EXPECT_EQ (requests[0].header ("Content-Type"), "application/json");
    // The Basic value is the base64 of the full credential string.
    EXPECT_EQ (requests[0].header ("Authorization"), "Basic " + juce::Base64::toBase64 ("reader:s3cret:x"));
}

TEST_F (NewsFetch, NoCredentialSendsNoAuthorization)
{
    server.setRoute ("/n", { 200, "[]" });
    // A path without a leading slash still reaches the route "/n".
    fetchOnce (server.getBaseUrl(), "n");
    ASSERT_EQ (server.getNumRequests(), 1u);
    EXPECT_FALSE (server.getRequests()[0].hasHeader ("Authorization"));
}

struct FailureCase
{
    const char* label;
    Response response;
};

class NewsFetchFailure : public NewsFetch, public ::testing::WithParamInterface<FailureCase> {};

TEST_P (NewsFetchFailure, EndsWithNoItems)
{
    server.setRoute ("/feed", GetParam().response);
    EXPECT_TRUE (fetchOnce (server.getBaseUrl(), "/feed").isEmpty()) << GetParam().label;
    // A failed response is not retried, whatever the status or body.
    EXPECT_EQ (server.getNumRequests(), 1u);
}

// Rows: a valid but empty array, a top-level object, non-2xx statuses that still carry a valid
// feed body, 204 with no body, a body padded to one byte past the size cap, and invalid UTF-8
// inside a string.
INSTANTIATE_TEST_SUITE_P (
    News, NewsFetchFailure,
    ::testing::Values (FailureCase { "empty array", { 200, "[]" } },
                       FailureCase { "not an array", { 200, R"({"id": 1, "title": "t", "tags": "news"})" } },
                       FailureCase { "404 with a feed body", { 404, threeItemFeed() } },
                       FailureCase { "500", { 500, threeItemFeed() } },
                       FailureCase { "204", { 204, "" } },
                       FailureCase { "body over the size cap", { 200, R"([{"id": 1, "tags": "news"})" + std::string (newsfeed::maxBodyBytes, ' ') + "]" } },
                       FailureCase { "invalid UTF-8", { 200, "[{\"id\": 1, \"tags\": \"news\", \"title\": \"\xff\xfe\"}]" } }));

TEST_F (NewsFetch, ResponseThatNeverComesEndsAfterTheTimeOutWithNoItems)
{
    // This route relies on the Response's last field being true; the test then expects the fetch
    // to return empty, bounded by the 20-second wait in fetchOnce.
    server.setRoute ("/slow", { 200, {}, {}, true });
    EXPECT_TRUE (fetchOnce (server.getBaseUrl(), "/slow").isEmpty());
}

TEST_F (NewsFetch, NoRequestWithoutAWebBaseUrl)
{
    TemporaryFolder folder;
    const auto local = writeText (folder / "feed.json", threeItemFeed());

    // An empty base, a file URL pointing at a real feed on disk and an ftp URL pointing at this
    // very server.
    for (const auto& base : { juce::String(), juce::String ("file://") + local.getParentDirectory().getFullPathName(),
                              juce::String ("ftp://127.0.0.1:") + juce::String (server.getPort()) })
        EXPECT_TRUE (fetchOnce (base, local.getFileName()).isEmpty()) << base;

    // Zero requests, even for the ftp base aimed at the server's port, so these bases are refused
    // before any connection.
    EXPECT_EQ (server.getNumRequests(), 0u);
}

//==============================================================================
TEST_F (NewsFetch, RedirectChainWithinTheLimitIsFollowed)
{
    const auto base = server.getBaseUrl();
    // Five redirects in a row, using each of 301, 302, 303, 307 and 308 and each Location form:
    // absolute, root-relative, relative, scheme-relative, and a lower-case header name.
    server.setRoute ("/r1", { 302, {}, { "Location: " + base + "/r2" } });
    server.setRoute ("/r2", { 301, {}, { "Location: /r3" } });
    server.setRoute ("/r3", { 307, {}, { "Location: r4" } });
    server.setRoute ("/r4", { 308, {}, { "location: //127.0.0.1:" + juce::String (server.getPort()) + "/r5" } });
    server.setRoute ("/r5", { 303, {}, { "Location: /feed" } });
    server.setRoute ("/feed", { 200, threeItemFeed() });

    EXPECT_EQ (fetchOnce (base, "/r1", "u:p").size(), 2);

    const auto requests = server.getRequests();
    // One request for /r1, one for each of r2 to r5 and one for /feed: six in all.
    ASSERT_EQ (requests.size(), 6u);
    for (const auto& request : requests)
        EXPECT_EQ (request.header ("Authorization"), "Basic " + juce::Base64::toBase64 ("u:p")) << request.target;
}

TEST_F (NewsFetch, MoreThanFiveRedirectsGiveNoItems)
{
    // Routes r0 to r5 each redirect to the next, and only r6 serves the feed.
    for (int i = 0; i < 6; ++i)
        server.setRoute ("/r" + juce::String (i), { 302, {}, { "Location: /r" + juce::String (i + 1) } });
    server.setRoute ("/r6", { 200, threeItemFeed() });

    EXPECT_TRUE (fetchOnce (server.getBaseUrl(), "/r0").isEmpty());
    // Six requests, r0 to r5: the sixth redirect, to /r6, is not followed, so at most five
    // redirects are taken.
    EXPECT_EQ (server.getNumRequests(), 6u);
}

TEST_F (NewsFetch, RedirectLoopEnds)
{
    server.setRoute ("/loop", { 302, {}, { "Location: /loop" } });
    EXPECT_TRUE (fetchOnce (server.getBaseUrl(), "/loop").isEmpty());
    // A redirect to itself stops at the same six requests as a long chain.
    EXPECT_EQ (server.getNumRequests(), 6u);
}

struct SchemeCase
{
    const char* location;
};

class NewsRedirectScheme : public NewsFetch, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P (NewsRedirectScheme, ToAnythingButHttpIsNotFollowed)
{
    server.setRoute ("/r", { 302, {}, { juce::String ("Location: ") + GetParam().location } });
    EXPECT_TRUE (fetchOnce (server.getBaseUrl(), "/r").isEmpty());
    // One request only: a Location with another scheme is dropped, not fetched, and the fetch ends
    // empty.
    EXPECT_EQ (server.getNumRequests(), 1u);
}

INSTANTIATE_TEST_SUITE_P (News, NewsRedirectScheme,
                          ::testing::Values (SchemeCase { "file:///etc/passwd" },
                                             SchemeCase { "ftp://127.0.0.1:1/feed" },
                                             SchemeCase { "gopher://127.0.0.1:1/" },
                                             SchemeCase { "javascript:alert(1)" }));

TEST_F (NewsFetch, CredentialIsNotSentToAnotherOrigin)
{
    LocalHttpServer other;
    ASSERT_TRUE (other.isRunning());
    other.setRoute ("/feed", { 200, threeItemFeed() });
    server.setRoute ("/r", { 302, {}, { "Location: " + other.getBaseUrl() + "/feed" } });

    // The other origin still serves the items; only the credential is withheld.
    EXPECT_EQ (fetchOnce (server.getBaseUrl(), "/r", "u:p").size(), 2);

    ASSERT_EQ (server.getNumRequests(), 1u);
    EXPECT_TRUE (server.getRequests()[0].hasHeader ("Authorization"));
    ASSERT_EQ (other.getNumRequests(), 1u);
    EXPECT_FALSE (other.getRequests()[0].hasHeader ("Authorization"));
    // Dropping the credential leaves the other headers in place.
    EXPECT_EQ (other.getRequests()[0].header ("User-Agent"), "Vessmor/1.0");
}

//==============================================================================
// Where the credential goes across redirects, with three servers on this machine: the endpoint
// A (127.0.0.1:P), B on another loopback address with the same port (127.0.0.2:P) and C on
// another port (127.0.0.1:Q). In a Location, {A}, {B} and {C} stand for "host:port" of each,
// {PORT} for P.
struct CredentialHop
{
    // Names the row; operator<< below prints it in gtest's messages.
    const char* label;
    juce::StringArray locations;   // answers of A's /r, then of each next hop's /r1, /r2 ...
    const char* requestsSeen;      // per server: requests "/" requests that carried the credential
    bool itemsArrive;
};

// gtest prints parameters through this, so a failing row is named by its label.
std::ostream& operator<< (std::ostream& os, const CredentialHop& c) { return os << c.label; }

class NewsCredentialScope : public ::testing::TestWithParam<CredentialHop>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (a.isRunning());
        // B is bound on A's port, so A and B differ by host alone.
        b = std::make_unique<LocalHttpServer> ("127.0.0.2", a.getPort());
        ASSERT_TRUE (b->isRunning()) << "127.0.0.2 cannot be bound here";
        ASSERT_TRUE (c.isRunning());

        // Every server can serve the feed, so items arrive wherever a followed chain ends.
        for (auto* server : { &a, b.get(), &c })
            server->setRoute ("/feed", { 200, threeItemFeed() });
    }

    // Replaces {A}, {B} and {C} with host:port of each server and {PORT} with A's port.
    juce::String expand (juce::String location) const
    {
        const std::pair<const char*, const LocalHttpServer*> servers[] { { "{A}", &a }, { "{B}", b.get() }, { "{C}", &c } };
        for (const auto& [name, server] : servers)
            location = location.replace (name, server->getHost() + ":" + juce::String (server->getPort()));
        return location.replace ("{PORT}", juce::String (a.getPort()));
    }

    // Gives "total/with credential" for one server, such as "2/1" for two requests of which one
    // carried "u:p".
    static juce::String seen (const LocalHttpServer& server)
    {
        const auto requests = server.getRequests();
        const auto withCredential = std::count_if (requests.begin(), requests.end(), [] (const auto& r)
                                                   { return r.header ("Authorization") == "Basic " + juce::Base64::toBase64 ("u:p"); });
        return juce::String ((int) requests.size()) + "/" + juce::String ((int) withCredential);
    }

    LocalHttpServer a, c;
    std::unique_ptr<LocalHttpServer> b;
};

TEST_P (NewsCredentialScope, GoesOnlyToTheConfiguredOriginAndNeverAfterLeavingIt)
{
    // Every server answers the k-th hop's "/r<k>" with the k-th Location, so a chain can wander.
    const auto& locations = GetParam().locations;
    // Hop 0 answers at "/r", hop k at "/r<k>", on all three servers, so each Location is followed
    // wherever it leads.
    for (int hop = 0; hop < locations.size(); ++hop)
        for (auto* server : { &a, b.get(), &c })
            server->setRoute (hop == 0 ? "/r" : "/r" + juce::String (hop), { 302, {}, { "Location: " + expand (locations[hop]) } });

    const auto items = fetchOnce (a.getBaseUrl(), "/r", "u:p");

    EXPECT_EQ (items.size(), GetParam().itemsArrive ? 2 : 0);
    // The three servers' counts are compared as one string, so a failure shows the whole picture.
    EXPECT_EQ ("A " + seen (a) + ", B " + seen (*b) + ", C " + seen (c), juce::String (GetParam().requestsSeen));
}

// Example, "away and back again": A answers /r with the credential (1/1), B gets /r1 without it
// (1/0), then A gets /feed without it, making A 2/1: once the chain leaves the origin the
// credential is not sent even on return. In the userinfo and odd-host rows only A's first request
// happens and no items arrive, so such Locations are refused outright.
INSTANTIATE_TEST_SUITE_P (
    News, NewsCredentialScope,
    ::testing::Values (
        CredentialHop { "same origin", { "http://{A}/feed" }, "A 2/2, B 0/0, C 0/0", true },
        CredentialHop { "same origin, scheme in capitals", { "HTTP://{A}/feed" }, "A 2/2, B 0/0, C 0/0", true },
        CredentialHop { "relative", { "/feed" }, "A 2/2, B 0/0, C 0/0", true },
        CredentialHop { "other loopback host, same port", { "http://{B}/feed" }, "A 1/1, B 1/0, C 0/0", true },
        CredentialHop { "scheme-relative to the other host", { "//{B}/feed" }, "A 1/1, B 1/0, C 0/0", true },
        CredentialHop { "other port", { "http://{C}/feed" }, "A 1/1, B 0/0, C 1/0", true },
        CredentialHop { "other host, then relative there", { "http://{B}/r1", "/feed" }, "A 1/1, B 2/0, C 0/0", true },
        CredentialHop { "away and back again", { "http://{B}/r1", "http://{A}/feed" }, "A 2/1, B 1/0, C 0/0", true },
        CredentialHop { "away by port and back again", { "http://{C}/r1", "/r2", "http://{A}/feed" }, "A 2/1, B 0/0, C 2/0", true },

        // The userinfo forms that fooled the old origin check; no server but A sees anything.
        CredentialHop { "endpoint as user name", { "http://{A}:@{B}/feed" }, "A 1/1, B 0/0, C 0/0", false },
        CredentialHop { "endpoint as user and password", { "http://{A}@{B}/feed" }, "A 1/1, B 0/0, C 0/0", false },
        CredentialHop { "backslash before the user name", { "http://{B}\\@{A}/feed" }, "A 1/1, B 0/0, C 0/0", false },
        CredentialHop { "user name after a hop", { "http://{B}/r1", "http://u:p@{A}/feed" }, "A 1/1, B 1/0, C 0/0", false },

        // Hosts spelled so that resolvers, not the origin check, would say where they go.
        CredentialHop { "trailing dot", { "http://127.0.0.1.:{PORT}/feed" }, "A 1/1, B 0/0, C 0/0", false },
        CredentialHop { "short numeric form", { "http://127.1:{PORT}/feed" }, "A 1/1, B 0/0, C 0/0", false },
        CredentialHop { "single number", { "http://2130706433:{PORT}/feed" }, "A 1/1, B 0/0, C 0/0", false }));

TEST (NewsCredentialEndpoint, WithAUserNameOrPlainHttpToAnotherMachineNothingIsSent)
{
    LocalHttpServer server;
    ASSERT_TRUE (server.isRunning());
    server.setRoute ("/feed", { 200, threeItemFeed() });
    const auto port = juce::String (server.getPort());

    // A user name in the endpoint itself is refused like one in a Location.
    EXPECT_TRUE (fetchOnce ("http://u:p@127.0.0.1:" + port, "/feed").isEmpty());

    // 0.0.0.0 is not a loopback address, yet the kernel delivers a connection to it here, to
    // this server: a request the check failed to stop would show without leaving the machine.
    EXPECT_TRUE (fetchOnce ("http://0.0.0.0:" + port, "/feed", "u:p").isEmpty());

    // No request reached the server by either base.
    EXPECT_EQ (server.getNumRequests(), 0u);
}

TEST_F (NewsFetch, GeneratedMalformedBodiesEndTheFetchSafely)
{
    const CapturedLog log;
    // 240 bodies, each served and fetched once under one seed.
    for (const auto& body : malformedNewsBodies (240, 77))
    {
        server.setRoute ("/m", { 200, body });
        for (const auto& item : fetchOnce (server.getBaseUrl(), "/m"))
            EXPECT_TRUE (item.tags == "vessmorfx" || item.tags == "news");
    }
    // One request per body: no failure leads to retries or extra requests.
    EXPECT_EQ (server.getNumRequests(), 240u);
}

// Served as the product would fetch them: on its news thread, from any endpoint or redirect.
TEST_F (NewsFetch, HostileNestingEndsTheFetchWithALogLineAndNoItems)
{
    for (const auto& body : hostileNewsBodies())
    {
        // A fresh log per body, so each check sees only that fetch's lines.
        const CapturedLog log;
        server.setRoute ("/feed", { 200, body });
        EXPECT_TRUE (fetchOnce (server.getBaseUrl(), "/feed").isEmpty()) << body.substr (0, 40);
        // The parse failure is logged on the news thread, and CapturedLog collects it from there.
        EXPECT_TRUE (log.text().contains ("Newsfeed: no news")) << body.substr (0, 40) << ": " << log.text();
    }
}

//==============================================================================
// A proxy from the environment sees a plain-http request in full. The test's proxy answers for
// the endpoint, as a real one would.
class NewsProxy : public NewsFetch, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        NewsFetch::SetUp();
        ASSERT_TRUE (proxy.isRunning());
        // The endpoint can serve the feed too, in case a request bypasses the proxy.
        server.setRoute ("/feed", { 200, threeItemFeed() });
        // The proxy's route is keyed by the endpoint's full URL, the target a client sends through
        // an HTTP proxy.
        proxy.setRoute (server.getBaseUrl() + "/feed", { 200, threeItemFeed() });
    }

    LocalHttpServer proxy;
    // The variables set by the test are held here, alongside the fixture's servers.
    std::vector<std::unique_ptr<ScopedEnvironment>> environment;
};

TEST_P (NewsProxy, ThePlainHttpCredentialIsNotSentAndTheLogSaysWhy)
{
    // Every proxy variable is cleared first, then only the parameter is set to the proxy's
    // address.
    for (const auto* name : { "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" })
        environment.push_back (std::make_unique<ScopedEnvironment> (name, std::nullopt));
    environment.push_back (std::make_unique<ScopedEnvironment> (GetParam(), proxy.getBaseUrl()));

    const CapturedLog log;
    fetchOnce (server.getBaseUrl(), "/feed", "u:p");

    auto requests = proxy.getRequests();
    const auto direct = server.getRequests();
    requests.insert (requests.end(), direct.begin(), direct.end());
    // Proxy and endpoint requests are pooled: exactly one request must exist, wherever it went.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_FALSE (requests[0].hasHeader ("Authorization")) << "went to " << (direct.empty() ? "the proxy" : "the endpoint");
    EXPECT_TRUE (log.text().contains ("credential")) << log.text();
    // The log must mention the credential and name the variable that selected the proxy.
    EXPECT_TRUE (log.text().contains (GetParam())) << log.text();
}

INSTANTIATE_TEST_SUITE_P (News, NewsProxy, ::testing::Values ("http_proxy", "all_proxy", "ALL_PROXY", "HTTP_PROXY"));

//==============================================================================
struct StoredItem
{
    // One NEWS_ITEM as the test reads it back: id, read mark and product flag.
    int id;
    bool read;
    bool forThisPlugin;

    // All three fields are compared, so EXPECT_EQ on vectors checks order, marks and flags
    // together.
    bool operator== (const StoredItem& other) const
    {
        return id == other.id && read == other.read && forThisPlugin == other.forThisPlugin;
    }
};

std::ostream& operator<< (std::ostream& os, const StoredItem& s)
{
    return os << "{" << s.id << "," << s.read << "," << s.forThisPlugin << "}";
}

class NewsService : public NewsFetch
{
protected:
    // A file in a Settings subfolder, which SetUp creates before any run.
    juce::File newsFile() const { return folder / "Settings/newsfeed.xml"; }

    void SetUp() override
    {
        NewsFetch::SetUp();
        (folder / "Settings").createDirectory();
        server.setRoute ("/feed", { 200, threeItemFeed() });
    }

    // Each call starts a new service over the same news file, as if the product restarted.
    std::unique_ptr<BV_NewsfeedProcessor> run (const juce::String& path = "/feed")
    {
        return runNewsService (server.getBaseUrl(), path, newsFile());
    }

    // The file's entries, checked to be the framework's XML form on the way.
    std::vector<StoredItem> fileEntries() const
    {
        const auto text = newsFile().loadFileAsString();
        // The XML declaration must come first, with a CRLF.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        // Once every CRLF is removed no newline may be left, so the file uses CRLF line endings
        // throughout.
        EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

        std::vector<StoredItem> entries;
        const auto xml = parseXmlText (text);
        EXPECT_NE (xml, nullptr);
        if (xml == nullptr)
            return entries;

        EXPECT_TRUE (xml->hasTagName ("NEWSFEED"));
        for (auto* e : xml->getChildIterator())
        {
            EXPECT_TRUE (e->hasTagName ("NEWS_ITEM"));
            // The attributes must appear in this order: newsID, newsRead, isForThisPlugin.
            EXPECT_EQ (e->getAttributeName (0), "newsID");
            EXPECT_EQ (e->getAttributeName (1), "newsRead");
            EXPECT_EQ (e->getAttributeName (2), "isForThisPlugin");
            // A mark is true only when its text is exactly "1".
            entries.push_back ({ e->getIntAttribute ("newsID"), e->getStringAttribute ("newsRead") == "1",
                                 e->getStringAttribute ("isForThisPlugin") == "1" });
        }
        return entries;
    }

    TemporaryFolder folder;
};

TEST_F (NewsService, FirstRunWritesBothItemsUnreadAndCountsTwo)
{
    const auto service = run();

    EXPECT_EQ (service->getUnreadCount(), 2);
    EXPECT_TRUE (service->hasUnreadNews());
    EXPECT_EQ (service->getFetchedNews().size(), 2);
    // On a first run both kept items are written unread, in feed order.
    EXPECT_EQ (fileEntries(), (std::vector<StoredItem> { { 12, false, true }, { 11, false, false } }));
    EXPECT_EQ (service->getStoredNews().size(), 2);
}

TEST_F (NewsService, MarkAllReadRewritesTheFileAndTheNextRunCountsNothing)
{
    // markAllRead is called on the service as returned by run(), and the file is checked once the
    // call has returned.
    run()->markAllRead();
    EXPECT_EQ (fileEntries(), (std::vector<StoredItem> { { 12, true, true }, { 11, true, false } }));

    const auto second = run();
    // Both ids are stored read, so the second run counts nothing unread.
    EXPECT_EQ (second->getUnreadCount(), 0);
    EXPECT_FALSE (second->hasUnreadNews());
}

TEST_F (NewsService, MarkAllReadAfterTheCountReachedZeroLeavesTheFileAlone)
{
    run()->markAllRead();
    const auto before = newsFile().loadFileAsString();
    // An old modification time shows any rewrite, even one that writes the same text.
    newsFile().setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));

    // The second service has nothing unread, so markAllRead must not touch the file.
    run()->markAllRead();
    EXPECT_EQ (newsFile().loadFileAsString(), before);
    EXPECT_EQ (newsFile().getLastModificationTime().getYear(), 2001);
}

TEST_F (NewsService, NewItemAtTheTopCountsTheIdsMissingFromTheFile)
{
    run()->markAllRead();

    // Item 13 goes on top of the same three items, so the feed now keeps 13, 12 and 11.
    server.setRoute ("/feed", { 200, R"([{"id": 13, "title": "New", "url": "https://e.com/n", "tags": "news"},)"
                                      + std::string (threeItemFeed()).substr (1) });
    const auto service = run();

    // Only id 13 is missing from the file, so one unread.
    EXPECT_EQ (service->getUnreadCount(), 1);
    // The file is not updated until the news is marked read.
    EXPECT_EQ (fileEntries(), (std::vector<StoredItem> { { 12, true, true }, { 11, true, false } }));

    markAllReadAndWait (*service);
    // markAllReadAndWait returns after the thread has written and ended, so the file now holds all
    // three, read, in feed order.
    EXPECT_EQ (fileEntries(), (std::vector<StoredItem> { { 13, true, false }, { 12, true, true }, { 11, true, false } }));
}

TEST_F (NewsService, SameLengthAndFirstIdCountsAsUnchanged)
{
    // The file holds two entries with 12 first, the same length and first id as the fetched feed,
    // so the feed counts as unchanged.
    newsFile().replaceWithText (newsFileText ("<NEWS_ITEM newsID=\"12\" newsRead=\"1\" isForThisPlugin=\"1\"/>\r\n"
                                              "<NEWS_ITEM newsID=\"5\" newsRead=\"0\" isForThisPlugin=\"0\"/>\r\n"));

    // Item 11 replaces 5, yet only the stored unread entry counts.
    EXPECT_EQ (run()->getUnreadCount(), 1);

    newsFile().replaceWithText (newsFileText ("<NEWS_ITEM newsID=\"12\" newsRead=\"1\" isForThisPlugin=\"1\"/>\r\n"
                                              "<NEWS_ITEM newsID=\"5\" newsRead=\"1\" isForThisPlugin=\"0\"/>\r\n"));
    // With both stored entries read the same feed counts zero.
    EXPECT_EQ (run()->getUnreadCount(), 0);
}

TEST_F (NewsService, OfflineWithAFileShowsNoBadgeAndLeavesTheFile)
{
    run();
    const auto before = newsFile().loadFileAsString();
    // The server stops, so the next run's fetch fails.
    server.stop();

    const auto service = run();
    EXPECT_EQ (service->getUnreadCount(), 0);
    EXPECT_TRUE (service->getFetchedNews().isEmpty());

    service->markAllRead();
    // A failed fetch leaves nothing to mark, and the existing file is kept as it was.
    EXPECT_EQ (newsFile().loadFileAsString(), before);
}

TEST_F (NewsService, OfflineWithoutAFileWritesAnEmptyNewsfeed)
{
    server.setRoute ("/feed", { 404, "" });
    const auto service = run();

    EXPECT_EQ (service->getUnreadCount(), 0);
    EXPECT_TRUE (fileEntries().empty());
    // With no file before and a failed fetch, an empty NEWSFEED element is written.
    EXPECT_TRUE (newsFile().loadFileAsString().contains ("<NEWSFEED/>"));
}

TEST_F (NewsService, NoBaseUrlMakesNoRequestAndShowsNoNews)
{
    // An empty base gives a service that is still enabled but fetches nothing.
    const auto service = runNewsService ({}, "/feed", newsFile());
    EXPECT_TRUE (service->isEnabled());
    EXPECT_EQ (service->getUnreadCount(), 0);
    EXPECT_TRUE (service->getFetchedNews().isEmpty());
    EXPECT_EQ (server.getNumRequests(), 0u);
}

struct BrokenFileCase
{
    const char* label;
    const char* text;
};

class NewsBrokenFile : public NewsService, public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P (NewsBrokenFile, IsIgnoredUntilMarkAllReadRewritesIt)
{
    // The broken text is written before the run, as a file left from before.
    newsFile().replaceWithText (GetParam().text);

    const auto service = run();
    // The broken file reads as no stored entries, so both fetched items count unread.
    EXPECT_TRUE (service->getStoredNews().isEmpty());
    EXPECT_EQ (service->getUnreadCount(), 2);
    // Reading a broken file does not rewrite it.
    EXPECT_EQ (newsFile().loadFileAsString(), GetParam().text);

    markAllReadAndWait (*service);
    // Only marking read replaces it, with a well-formed file.
    EXPECT_EQ (fileEntries(), (std::vector<StoredItem> { { 12, true, true }, { 11, true, false } }));
}

INSTANTIATE_TEST_SUITE_P (
    News, NewsBrokenFile,
    ::testing::Values (BrokenFileCase { "cut short", "<?xml version=\"1.0\"?>\r\n<NEWSFEED>\r\n<NEWS_ITEM newsID=\"12\" newsRe" },
                       BrokenFileCase { "not XML", "garbage \x01\x02" },
                       BrokenFileCase { "empty", "" },
                       BrokenFileCase { "another root", "<OTHER><NEWS_ITEM newsID=\"12\" newsRead=\"1\"/></OTHER>" }));

TEST_F (NewsService, StoredEntriesReadByTheFileRules)
{
    // Entry rules, traced: "12abc" reads as 12, " yes" and "T" read as true, an element not named
    // NEWS_ITEM is skipped, an id past int range reads as int max, and an empty NEWS_ITEM reads as
    // id 0 with both flags false.
    newsFile().replaceWithText (newsFileText ("<NEWS_ITEM newsID=\"12abc\" newsRead=\" yes\" isForThisPlugin=\"T\"/>\r\n"
                                              "<OTHER newsID=\"3\"/>\r\n"
                                              "<NEWS_ITEM newsID=\"99999999999999\" newsRead=\"0\"/>\r\n"
                                              "<NEWS_ITEM/>\r\n"));
    const auto service = run();
    const auto stored = service->getStoredNews();

    // Three entries: the OTHER element is not counted.
    ASSERT_EQ (stored.size(), 3);
    EXPECT_EQ (stored[0].id, 12);
    EXPECT_TRUE (stored[0].read);
    EXPECT_TRUE (stored[0].isForThisPlugin);
    EXPECT_EQ (stored[1].id, std::numeric_limits<int>::max());
    EXPECT_FALSE (stored[1].read);
    EXPECT_EQ (stored[2].id, 0);
    EXPECT_FALSE (stored[2].isForThisPlugin);
}

TEST_F (NewsService, MalformedResponsesNeverDamageTheNewsFile)
{
    const CapturedLog log;
    // A good read file is the baseline every body is compared against.
    run()->markAllRead();
    const auto before = newsFile().loadFileAsString();

    for (const auto& body : malformedNewsBodies (36, 4242))
    {
        server.setRoute ("/m", { 200, body });
        const auto service = run ("/m");

        // Without marking read the file stays as it was; marking rewrites it well-formed.
        EXPECT_EQ (newsFile().loadFileAsString(), before);
        markAllReadAndWait (*service);
        // Called for its expectations: the rewritten file must be well-formed XML of the
        // framework's form.
        fileEntries();
        // The baseline is restored, so each body starts from the same file.
        newsFile().replaceWithText (before);
    }
}

// 39,226 tiny items make a 1 MiB body, as a feed gone wrong (or a hostile one) may send; the
// feed lists the newest first.
std::string hugeFeed()
{
    // Ids run from 39226 down to 1, newest first, with a ']' after the last item in place of a
    // comma.
    std::string feed = "[";
    for (int id = 39226; id > 0; --id)
        feed += "{\"id\":" + std::to_string (id) + ",\"tags\":\"news\"}" + (id > 1 ? "," : "]");
    return feed;
}

TEST_F (NewsService, AHugeFeedKeepsTheNewestThousandAndTheirReadMarksHoldAfterARestart)
{
    const auto feed = hugeFeed();
    ASSERT_LE (feed.size(), (size_t) newsfeed::maxBodyBytes);
    server.setRoute ("/feed", { 200, feed });

    // What the old code left behind: every item of such a feed, 2.5 MB, more than is read back.
    std::string oldFile;
    // Every id of the huge feed as an unread entry, making a file larger than
    // maxSettingsFileBytes.
    for (int id = 39226; id > 0; --id)
        oldFile += "  <NEWS_ITEM newsID=\"" + std::to_string (id) + "\" newsRead=\"0\" isForThisPlugin=\"0\"/>\r\n";
    writeText (newsFile(), newsFileText (oldFile));
    // Starting from a file over the cap checks that the oversized file is handled and not just a
    // fresh one.
    ASSERT_GT (newsFile().getSize(), (juce::int64) maxSettingsFileBytes);

    {
        const auto service = run();
        const auto fetched = service->getFetchedNews();
        // Only the first thousand feed items are kept: ids 39226 down to 38227.
        ASSERT_EQ (fetched.size(), 1000);
        EXPECT_EQ (fetched.getFirst().id, 39226);
        EXPECT_EQ (fetched.getLast().id, 38227);
        // All thousand count unread, not just those missing from the oversized file.
        EXPECT_EQ (service->getUnreadCount(), 1000);

        // The message thread's part of marking read: a guard against the seconds it once took.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        service->markAllRead();
        // The call on this thread must return within a second, so the heavy work happens
        // elsewhere.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        EXPECT_EQ (service->getUnreadCount(), 0);
    }

    // The rewritten file is back under the cap and holds the thousand kept entries.
    EXPECT_LE (newsFile().getSize(), (juce::int64) maxSettingsFileBytes);
    EXPECT_EQ (fileEntries().size(), 1000u);

    const auto restarted = run();
    EXPECT_EQ (restarted->getUnreadCount(), 0);
    // After a restart all thousand are read back, and none counts unread.
    EXPECT_EQ (restarted->getStoredNews().size(), 1000);
}

TEST_F (NewsService, TheFileIsWorkedOutOnTheNewsThreadBeforeTheMessageThreadLooks)
{
    server.setRoute ("/feed", { 200, hugeFeed() });
    BV_NewsfeedProcessor service;
    service.start (newsFile().getFullPathName(), { server.getBaseUrl(), "/feed", {} }, true);
    // The service is started directly so that its timer has not yet run when the file is checked.
    ASSERT_TRUE (service.getThread()->waitUntilFetched (20000));

    // Nothing is left for the timer but to take the result.
    EXPECT_EQ (fileEntries().size(), 1000u);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    service.timerCallback();
    // timerCallback only takes the result, so it returns in under a second even for a thousand
    // items.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    EXPECT_EQ (service.getUnreadCount(), 1000);
}

// An entry of the longest form takes about a hundred bytes once wrapped at 60 columns.
TEST (NewsFile, HoldsAtMostAThousandEntriesWellWithinWhatIsReadBack)
{
    TemporaryFolder folder;
    const auto file = folder / "newsfeed.xml";

    juce::Array<BV_NewsItem> items;
    for (int i = 0; i < 1200; ++i)
        items.add ({ std::numeric_limits<int>::min() + i, "t", "u", "news", false, true });
    ASSERT_TRUE (newsfeed::writeNewsFile (file, items, true));
    // Even at the longest id form the file stays under a quarter of the cap.
    EXPECT_LT (file.getSize(), (juce::int64) maxSettingsFileBytes / 4);

    auto stored = newsfeed::readNewsFile (file);
    ASSERT_TRUE (stored.has_value());
    // Only newsfeed::maxItems entries are written or read back, and they are the first ones in the
    // list.
    ASSERT_EQ (stored->size(), newsfeed::maxItems);
    EXPECT_EQ (stored->getLast().id, std::numeric_limits<int>::min() + newsfeed::maxItems - 1);
    // The read and product flags survive the round trip.
    EXPECT_TRUE (stored->getLast().read && stored->getLast().isForThisPlugin);

    // A file written by hand, or by an older version, is read as far as its first thousand.
    juce::String entries;
    // Three thousand hand-written entries with only an id each.
    for (int id = 3000; id > 0; --id)
        entries << "<NEWS_ITEM newsID=\"" << id << "\"/>\r\n";
    writeText (file, newsFileText (entries));
    stored = newsfeed::readNewsFile (file);
    ASSERT_TRUE (stored.has_value());
    ASSERT_EQ (stored->size(), newsfeed::maxItems);
    // Reading stops after the first maxItems entries, which begin with id 3000.
    EXPECT_EQ (stored->getFirst().id, 3000);
}

TEST_F (NewsService, DisabledRunsNoThreadAndMakesNoRequest)
{
    BV_NewsfeedProcessor service;
    // The last argument false starts the service disabled.
    service.start (newsFile().getFullPathName(), { server.getBaseUrl(), "/feed", "u:p" }, false);

    EXPECT_FALSE (service.isEnabled());
    EXPECT_EQ (service.getThread(), nullptr);
    EXPECT_FALSE (service.isTimerRunning());
    // Calling the timer by hand on a disabled service makes no news ready.
    service.timerCallback();
    EXPECT_FALSE (service.isNewsReady());
    // Disabled means no file is written and no request made.
    EXPECT_FALSE (newsFile().exists());
    EXPECT_EQ (server.getNumRequests(), 0u);
}

//==============================================================================
class NewsSettings : public ::testing::Test
{
protected:
    // Where BV_Plugin_Settings stores its file under the given root.
    juce::File settingsFile() const { return folder / "Brevane/Settings/Vessmor.bvs"; }

    TemporaryFolder folder;
};

TEST_F (NewsSettings, EndpointValuesSurviveARewrite)
{
    {
        BV_Plugin_Settings settings { folder.root };
        settings.initialise();
        EXPECT_TRUE (settings.newsfeedBaseUrl.isEmpty());
        settings.newsfeedBaseUrl = "https://news.example";
        settings.newsfeedPath = "/v1/feed";
        // The credential contains &, " and < to check that they are escaped and read back intact.
        settings.newsfeedCredential = "u:p&\"<x>";
        ASSERT_TRUE (settings.save());
    }

    BV_Plugin_Settings again { folder.root };
    again.initialise();
    EXPECT_EQ (again.newsfeedBaseUrl, "https://news.example");
    EXPECT_EQ (again.newsfeedPath, "/v1/feed");
    EXPECT_EQ (again.newsfeedCredential, "u:p&\"<x>");
}

TEST_F (NewsSettings, AFileHoldingTheCredentialIsReadableByItsOwnerOnly)
{
    BV_Plugin_Settings settings { folder.root };
    settings.initialise();

    struct stat info {};
    ASSERT_EQ (::stat (settingsFile().getFullPathName().toRawUTF8(), &info), 0);
    // The file is owner-only from its first write, even with no credential in it.
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "owner-only already, before a credential is added by hand";

    settings.newsfeedCredential = "u:p";
    ASSERT_TRUE (settings.save());
    ASSERT_EQ (::stat (settingsFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    // Saving leaves no .tmp file behind in the settings folder.
    EXPECT_EQ (settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);

    const auto xml = parseXmlText (settingsFile().loadFileAsString());
    ASSERT_NE (xml, nullptr);
    // The credential is stored as a plain attribute of the settings XML.
    EXPECT_EQ (xml->getStringAttribute ("newsfeedCredential"), "u:p");
}

TEST_F (NewsSettings, OwnerOnlySaveIntoAMissingFolderFailsAndKeepsNothing)
{
    BV_Plugin_Settings settings { folder.root };
    settings.initialise();
    settings.newsfeedCredential = "u:p";
    // A settings path whose folder does not exist.
    settings.settingsPath = (folder / "missing").getFullPathName() + "/";

    EXPECT_FALSE (settings.save());
    // The failed save does not create the folder either.
    EXPECT_FALSE ((folder / "missing").exists());
}

} // namespace
