/*
 * Checks the newsfeed helpers without a network: joining the base URL and path, appending the
 * tracking query, deciding which links are web pages, building request headers, and parsing a JSON
 * body into kept items. Most suites are parameterised, so each table row runs through one
 * assertion and carries a label for the failure message. Bodies that must fail are parsed under a
 * CapturedLog, which collects the product's log lines so they can be checked. The two body
 * generators are also exported through vessmor::test at the end, so the service tests can serve
 * the same bodies over HTTP.
 */
#include "NewsTestSupport.h"

#include <gtest/gtest.h>

using namespace brevane;
using namespace vessmor::test;

namespace
{

//==============================================================================
struct UrlCase
{
    // The base and path go to buildRequestUrl as given; expected is the whole URL, or empty when
    // no request URL can be made.
    const char* base;
    const char* path;
    const char* expected;
};

class NewsRequestUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P (NewsRequestUrl, JoinsBaseAndPathWithOneSlash)
{
    // From the rows: a trailing slash on the base and a leading slash on the path collapse to one
    // slash, an empty path still ends in a slash, and a base that is empty or only spaces gives an
    // empty result.
    EXPECT_EQ (newsfeed::buildRequestUrl (GetParam().base, GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (News, NewsRequestUrl,
                          ::testing::Values (UrlCase { "https://n.example", "/api/feed", "https://n.example/api/feed" },
                                             UrlCase { "https://n.example/", "/api/feed", "https://n.example/api/feed" },
                                             UrlCase { "https://n.example/", "api/feed", "https://n.example/api/feed" },
                                             UrlCase { "https://n.example", "", "https://n.example/" },
                                             UrlCase { "", "/api/feed", "" },
                                             UrlCase { "  ", "/api/feed", "" }));

//==============================================================================
struct TrackingCase
{
    // The link as it comes from the feed, and the link expected once the tracking query for the
    // source "vessmorfx" has been added.
    const char* url;
    const char* expected;
};

class NewsTrackingQuery : public ::testing::TestWithParam<TrackingCase> {};

// A link that already has a query or a fragment must stay a valid URL.
TEST_P (NewsTrackingQuery, IsAppendedAsAValidQuery)
{
    EXPECT_EQ (newsfeed::addTrackingQuery (GetParam().url, "vessmorfx"), GetParam().expected);
}

// Traced cases: with no query the tracking part starts with '?'; after "?x=1" it is joined with
// '&'; with "#top" it is inserted before the fragment so the fragment stays last; an empty link
// becomes the bare query.
INSTANTIATE_TEST_SUITE_P (
    News, NewsTrackingQuery,
    ::testing::Values (
        TrackingCase { "https://e.com/a", "https://e.com/a?utm_source=vessmorfx&utm_medium=newsfeed&utm_campaign=plugin_newsfeed" },
        TrackingCase { "https://e.com/a?x=1", "https://e.com/a?x=1&utm_source=vessmorfx&utm_medium=newsfeed&utm_campaign=plugin_newsfeed" },
        TrackingCase { "https://e.com/a#top", "https://e.com/a?utm_source=vessmorfx&utm_medium=newsfeed&utm_campaign=plugin_newsfeed#top" },
        TrackingCase { "", "?utm_source=vessmorfx&utm_medium=newsfeed&utm_campaign=plugin_newsfeed" }));

//==============================================================================
struct WebUrlCase
{
    const char* url;
    bool isWeb;
};

class NewsWebUrl : public ::testing::TestWithParam<WebUrlCase> {};

TEST_P (NewsWebUrl, OnlyHttpAndHttpsWithAHostAreWebPages)
{
    // The URL is streamed into the message so a failing row names itself.
    EXPECT_EQ (newsfeed::isWebUrl (GetParam().url), GetParam().isWeb) << GetParam().url;
}

// Only http and https count, in any letter case, and only with a host; an empty host, a space
// inside the host or a leading space before the scheme each make the link not a web page.
INSTANTIATE_TEST_SUITE_P (News, NewsWebUrl,
                          ::testing::Values (WebUrlCase { "https://example.com/a", true },
                                             WebUrlCase { "http://example.com", true },
                                             WebUrlCase { "HTTPS://example.com/a", true },
                                             WebUrlCase { "file:///etc/passwd", false },
                                             WebUrlCase { "javascript:alert(1)", false },
                                             WebUrlCase { "ftp://example.com/x", false },
                                             WebUrlCase { "/etc/passwd", false },
                                             WebUrlCase { "https://", false },
                                             WebUrlCase { "https://exa mple.com", false },
                                             WebUrlCase { " https://example.com", false },
                                             WebUrlCase { "", false }));

//==============================================================================
TEST (NewsRequestHeaders, CarryTypeAgentAndBasicCredentialInOrder)
{
    // The headers come in a fixed order, Content-Type, User-Agent, then Authorization, each ending
    // in CRLF; with an empty credential the Authorization line is left out, so the second string
    // has only two lines.
    EXPECT_EQ (newsfeed::buildRequestHeaders ("user:pass"),
               "Content-Type: application/json\r\nUser-Agent: Vessmor/1.0\r\nAuthorization: Basic dXNlcjpwYXNz\r\n");
    EXPECT_EQ (newsfeed::buildRequestHeaders ({}), "Content-Type: application/json\r\nUser-Agent: Vessmor/1.0\r\n");
}

TEST (NewsRequestHeaders, ALineBreakInTheCredentialAddsNoHeader)
{
    // The credential carries a CRLF and a header of its own.
    const auto headers = newsfeed::buildRequestHeaders ("user:pass\r\nX-Injected: 1");
    EXPECT_FALSE (headers.contains ("\r\nX-Injected"));
    // After the trailing CRLF is trimmed there are exactly three lines, so the Authorization line
    // is still there but the break inside the credential never starts a fourth header.
    EXPECT_EQ (juce::StringArray::fromLines (headers.trimEnd()).size(), 3);
}

//==============================================================================
TEST (NewsParse, ThreeItemFeedKeepsProductAndGeneralItemsInOrder)
{
    // With product tag "vessmorfx", items tagged "vessmorfx" or "news" are kept and "otherprodfx"
    // is dropped, so 3 items give 2, in feed order.
    const auto items = newsfeed::parseFeed (threeItemFeed(), "vessmorfx");
    ASSERT_EQ (items.size(), 2);

    EXPECT_EQ (items[0].id, 12);
    EXPECT_EQ (items[0].title, "Vessmor 1.1 is out");
    EXPECT_EQ (items[0].url, "https://example.com/vessmor-1-1" + trackingSuffix());
    EXPECT_EQ (items[0].tags, "vessmorfx");
    // isForThisPlugin is set only by the product tag; a fresh parse marks no item read.
    EXPECT_TRUE (items[0].isForThisPlugin);
    EXPECT_FALSE (items[0].read);

    EXPECT_EQ (items[1].id, 11);
    EXPECT_EQ (items[1].url, "https://example.com/sale" + trackingSuffix());
    EXPECT_FALSE (items[1].isForThisPlugin);
    EXPECT_FALSE (items[1].read);
}

struct ItemCase
{
    // label names the row in failure messages; element is one JSON value, wrapped in an array
    // before parsing; id and title are checked only when kept is true.
    const char* label;
    const char* element;
    bool kept;
    int id;
    const char* title;
};

class NewsParseItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P (NewsParseItem, UntrustedMembersReadSafely)
{
    const auto items = newsfeed::parseFeed (juce::String ("[") + GetParam().element + "]", "vessmorfx");
    ASSERT_EQ (items.size(), GetParam().kept ? 1 : 0) << GetParam().label;

    if (GetParam().kept)
    {
        EXPECT_EQ (items[0].id, GetParam().id) << GetParam().label;
        EXPECT_EQ (items[0].title, GetParam().title) << GetParam().label;
    }
}

// The rows show the rules: a missing member reads as 0 or empty; the id must be a number whose
// value is a whole int, so 4.0 is kept while 3.5, values past the int range, infinity and the
// string "5" drop the item; a title that is not a string reads empty; tags are compared
// case-sensitively and must be a string; an element that is not an object is skipped.
INSTANTIATE_TEST_SUITE_P (
    News, NewsParseItem,
    ::testing::Values (
        ItemCase { "missing members read as 0 and empty", R"({"tags": "news"})", true, 0, "" },
        ItemCase { "negative id kept", R"({"id": -7, "title": "t", "tags": "news"})", true, -7, "t" },
        ItemCase { "int max kept", R"({"id": 2147483647, "title": "t", "tags": "news"})", true, 2147483647, "t" },
        ItemCase { "id past int range dropped", R"({"id": 2147483648, "title": "t", "tags": "news"})", false, 0, "" },
        ItemCase { "id below int range dropped", R"({"id": -2147483649, "title": "t", "tags": "news"})", false, 0, "" },
        ItemCase { "huge float id dropped", R"({"id": 1e300, "title": "t", "tags": "news"})", false, 0, "" },
        ItemCase { "infinite id dropped", R"({"id": 1e999, "title": "t", "tags": "news"})", false, 0, "" },
        ItemCase { "fractional id dropped", R"({"id": 3.5, "title": "t", "tags": "news"})", false, 0, "" },
        ItemCase { "whole float id kept", R"({"id": 4.0, "title": "t", "tags": "news"})", true, 4, "t" },
        ItemCase { "string id dropped", R"({"id": "5", "title": "t", "tags": "news"})", false, 0, "" },
        ItemCase { "array title reads empty", R"({"id": 1, "title": [1, 2], "tags": "news"})", true, 1, "" },
        ItemCase { "object title reads empty", R"({"id": 1, "title": {"a": 1}, "tags": "news"})", true, 1, "" },
        ItemCase { "number title reads empty", R"({"id": 1, "title": 42, "tags": "news"})", true, 1, "" },
        ItemCase { "tags compared exactly", R"({"id": 1, "title": "t", "tags": "News"})", false, 0, "" },
        ItemCase { "array tags dropped", R"({"id": 1, "title": "t", "tags": ["news"]})", false, 0, "" },
        ItemCase { "non-object element skipped", R"("news")", false, 0, "" }));

struct BodyCase
{
    const char* label;
    // A std::string, so bodies of any length can be built at run time.
    std::string body;
};

class NewsParseBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P (NewsParseBody, YieldsNoItems)
{
    // Parse failures are logged; capturing keeps them out of the test output.
    const CapturedLog log;
    // The length is passed explicitly, so the whole byte string is decoded.
    EXPECT_TRUE (newsfeed::parseFeed (juce::String::fromUTF8 (GetParam().body.data(), (int) GetParam().body.size()),
                                      "vessmorfx").isEmpty())
        << GetParam().label;
}

// Each row must give no items: a valid but empty array, a top-level object, text that is not JSON,
// a cut-off array, nesting far too deep and an integer too long for 64 bits.
INSTANTIATE_TEST_SUITE_P (
    News, NewsParseBody,
    ::testing::Values (
        BodyCase { "empty array", "[]" },
        BodyCase { "object instead of array", R"({"id": 1, "title": "t", "tags": "news"})" },
        BodyCase { "empty body", "" },
        BodyCase { "html", "<html><body>Bad gateway</body></html>" },
        BodyCase { "truncated", R"([{"id": 1, "title": "t", "tags": "news")" },
        BodyCase { "deeply nested arrays", std::string (200000, '[') },
        BodyCase { "deep nesting inside an item", R"([{"id": 1, "tags": "news", "x": )" + std::string (5000, '[') + std::string (5000, ']') + "}]" },
        BodyCase { "integer literal too long for 64 bits", R"([{"id": 123456789012345678901234567890, "tags": "news"}])" }));

//==============================================================================
// Bodies under the size cap that nest far past any thread's stack, spelled in the forms a
// looser grammar reads differently: single-quoted strings, escapes of either quote, strings
// that never end. Whatever the spelling, the nesting is counted by the code that parses.
std::vector<BodyCase> hostileNestingBodies()
{
    // 100000 levels, far beyond the 32 the parser accepts, yet with both bracket runs the body
    // stays near 200000 bytes, below maxBodyBytes.
    constexpr size_t n = 100000;
    const auto open = repeated ("[", n), close = repeated ("]", n);

    // Every row either starts an array and then nests, or quotes brackets in ways a stricter
    // grammar rejects; "one level past the limit" uses 33 brackets, one more than the 32 allowed.
    return {
        { "double quote inside single quotes, then nesting", "['\"'," + open + close + ",'\"']" },
        { "closing brackets quoted, opening bare", "['" + close + "'," + open },
        { "escaped double quote inside single quotes", "['\\\"'," + open + close + "]" },
        { "escaped single quote inside double quotes", "[\"\\'\"," + open + close + "]" },
        { "single-quoted member value", "[{\"a\": '\"', \"b\": " + open + close + "}]" },
        { "objects", "[" + repeated ("{\"a\":", n) + "1" + repeated ("}", n) + "]" },
        { "objects behind a single-quoted string", "['\"', " + repeated ("{\"a\":", n) + "1" + repeated ("}", n) + "]" },
        { "arrays and objects in turn", "[" + repeated ("[{\"a\":", n / 2) + "1" + repeated ("}]", n / 2) + "]" },
        { "unterminated double-quoted string, then nesting", "[\"" + open },
        { "unterminated single-quoted string, then nesting", "['" + open },
        { "backslash at the end of a string, then nesting", "['\\'," + open + close + "]" },
        { "only opening brackets", std::string (200000, '[') },
        { "one level past the limit", repeated ("[", 33) + repeated ("]", 33) },
    };
}

class NewsParseHostileNesting : public ::testing::TestWithParam<BodyCase> {};

TEST_P (NewsParseHostileNesting, YieldsNoItemsWithoutCrashing)
{
    const CapturedLog log;
    const auto& body = GetParam().body;
    // Checking the size first means the rejection comes from the depth check, not from the size
    // cap.
    ASSERT_LE (body.size(), (size_t) newsfeed::maxBodyBytes) << GetParam().label;
    EXPECT_TRUE (newsfeed::parseFeed (juce::String::fromUTF8 (body.data(), (int) body.size()), "vessmorfx").isEmpty())
        << GetParam().label;
    // Every row must be reported with this exact opening, so each body fails as non-JSON rather
    // than in some other path.
    EXPECT_TRUE (log.text().startsWith ("Newsfeed: no news, the response is not JSON")) << GetParam().label << ": " << log.text();
}

INSTANTIATE_TEST_SUITE_P (News, NewsParseHostileNesting, ::testing::ValuesIn (hostileNestingBodies()));

TEST (NewsParse, NestingWithinTheLimitIsParsedAndBracketsInStringsDoNotCount)
{
    // Thirty brackets inside the item, plus the outer array and the object, make 32 levels,
    // exactly the limit.
    const auto nested = std::string (30, '[') + std::string (30, ']');
    const auto feed = R"([{"id": 1, "title": ")" + std::string (100, '[') + R"(", "tags": "news", "x": )" + nested + "}]";
    const auto items = newsfeed::parseFeed (feed, "vessmorfx");
    ASSERT_EQ (items.size(), 1);
    // The 100 '[' inside the title string are text, not nesting, so the title comes back whole.
    EXPECT_EQ (items[0].title, juce::String::repeatedString ("[", 100));
}

//==============================================================================
// Bodies a broken or hostile server might send, reproducible from the seed.
std::vector<std::string> generateMalformedBodies (int count, juce::int64 seed)
{
    // A seeded Random makes the same bodies on every run for a given seed.
    juce::Random random (seed);
    const std::string feed = threeItemFeed();
    // The fragments include JSON tokens, a number too large for a double, a truncated escape,
    // invalid UTF-8 bytes and a number past 64 bits.
    const char* fragments[] = { "[", "]", "{", "}", "\"", "\\", ",", ":", "1e999", "-", "nul", "true",
                                "\"id\":", "\"tags\":\"news\"", "\\u00", "\xff\xfe", "\xc3", "99999999999999999999" };

    std::vector<std::string> bodies;
    for (int i = 0; i < count; ++i)
    {
        std::string body;
        // i % 6 cycles through six kinds, so 3000 bodies give 500 of each.
        switch (i % 6)
        {
            case 0: // the feed cut short
                // nextInt (n) returns 0 to n - 1, so the cut feed is always shorter than the whole
                // one.
                body = feed.substr (0, (size_t) random.nextInt ((int) feed.size()));
                break;
            case 1: // the feed with bytes overwritten
                body = feed;
                for (int n = 0; n < 1 + random.nextInt (8); ++n)
                    body[(size_t) random.nextInt ((int) body.size())] = (char) random.nextInt (256);
                break;
            case 2: // random fragments
                for (int n = 0; n < 1 + random.nextInt (60); ++n)
                    body += fragments[random.nextInt ((int) std::size (fragments))];
                break;
            case 3: // random bytes
                for (int n = 0; n < random.nextInt (400); ++n)
                    body += (char) random.nextInt (256);
                break;
            case 4: // nesting around the limit, closed or not
            {
                // Depths 0 to 79 fall on both sides of the 32-level limit; half the bodies are
                // left unclosed.
                const auto depth = (size_t) random.nextInt (80);
                body = std::string (depth, random.nextBool() ? '[' : '{')
                       + (random.nextBool() ? std::string (depth, ']') : std::string());
                break;
            }
            default: // items with odd member types
                body = "[{\"id\": " + std::string (random.nextBool() ? "-3" : "\"x\"") + ", \"title\": "
                       + (random.nextBool() ? "null" : "[]") + ", \"url\": 5, \"tags\": \"news\"}"
                       + (random.nextBool() ? "]" : "");
                break;
        }
        bodies.push_back (body);
    }
    return bodies;
}

TEST (NewsParse, GeneratedMalformedBodiesYieldOnlyKeptAndTrackedItems)
{
    const CapturedLog log;
    // Any body may yield items; the check is only on what each kept item looks like.
    for (const auto& body : generateMalformedBodies (3000, 1234))
        for (const auto& item : newsfeed::parseFeed (juce::String::fromUTF8 (body.data(), (int) body.size()), "vessmorfx"))
        {
            EXPECT_TRUE (item.tags == "vessmorfx" || item.tags == "news");
            // Every kept URL must carry the tracking query, even when the body was damaged.
            EXPECT_TRUE (item.url.contains ("utm_source=vessmorfx&utm_medium=newsfeed&utm_campaign=plugin_newsfeed"));
        }
}

} // namespace

namespace vessmor::test
{
// Exported so the service tests can serve the same generated bodies.
std::vector<std::string> malformedNewsBodies (int count, juce::int64 seed) { return generateMalformedBodies (count, seed); }

std::vector<std::string> hostileNewsBodies()
{
    // Only the bodies are passed on; the labels stay in this file.
    std::vector<std::string> bodies;
    for (const auto& c : hostileNestingBodies())
        bodies.push_back (c.body);
    return bodies;
}
} // namespace vessmor::test
