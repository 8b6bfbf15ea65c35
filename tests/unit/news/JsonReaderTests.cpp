#include "NewsTestSupport.h"
#include "framework/BV_JsonReader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brevane;

namespace
{

juce::Result read (const juce::String& text, juce::var& value, int maxDepth = 32)
{
    return BV_JsonReader::parse (text, maxDepth, value);
}

//==============================================================================
struct DocumentCase
{
    const char* text;
    const char* written; // the value as JUCE writes it on one line
};

class JsonReaderDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P (JsonReaderDocument, ReadsTheValue)
{
    juce::var value;
    const auto result = read (juce::String::fromUTF8 (GetParam().text), value);
    ASSERT_TRUE (result.wasOk()) << GetParam().text << ": " << result.getErrorMessage();
    EXPECT_EQ (juce::JSON::toString (value, true), juce::String::fromUTF8 (GetParam().written)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P (
    News, JsonReaderDocument,
    ::testing::Values (DocumentCase { "[]", "[]" },
                       DocumentCase { "{}", "{}" },
                       DocumentCase { " \t\r\n[ 1 ,\n2 ] \r\n", "[1, 2]" },
                       DocumentCase { R"({"a": {"b": [true, false, null, "x"]}, "c": -1.5})", R"({"a": {"b": [true, false, null, "x"]}, "c": -1.5})" },
                       DocumentCase { R"("text")", R"("text")" },
                       DocumentCase { "7", "7" },
                       DocumentCase { R"({"a": 1, "a": 2})", R"({"a": 2})" },
                       DocumentCase { R"({"": 1, "b": 2})", R"({"b": 2})" },
                       DocumentCase { R"([[[], {}], [{"k": []}]])", R"([[[], {}], [{"k": []}]])" }));

//==============================================================================
struct StringCase
{
    const char* json;
    const char* utf8;
};

class JsonReaderString : public ::testing::TestWithParam<StringCase> {};

TEST_P (JsonReaderString, ReadsEveryStandardEscape)
{
    juce::var value;
    ASSERT_TRUE (read (juce::String::fromUTF8 (GetParam().json), value).wasOk()) << GetParam().json;
    ASSERT_TRUE (value.isString());
    EXPECT_EQ (value.toString(), juce::String::fromUTF8 (GetParam().utf8)) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P (
    News, JsonReaderString,
    ::testing::Values (StringCase { R"("a\"b\\c\/d")", "a\"b\\c/d" },
                       StringCase { R"("\b\f\n\r\t")", "\b\f\n\r\t" },
                       StringCase { R"("\u00e9\u20AC")", "\xc3\xa9\xe2\x82\xac" },
                       StringCase { R"("\ud83d\ude00")", "\xf0\x9f\x98\x80" },
                       StringCase { "\"\xc3\xa9\xf0\x9f\x98\x80\"", "\xc3\xa9\xf0\x9f\x98\x80" },
                       StringCase { R"("[{'")", "[{'" },
                       // What a String cannot hold becomes U+FFFD.
                       StringCase { R"("\ud83d")", "\xef\xbf\xbd" },
                       StringCase { R"("\ude00x")", "\xef\xbf\xbdx" },
                       StringCase { R"("\ud83d\u0041")", "\xef\xbf\xbd" "A" },
                       StringCase { R"("\ud83d\ud83d\ude00")", "\xef\xbf\xbd\xf0\x9f\x98\x80" },
                       StringCase { R"("a\u0000b")", "a\xef\xbf\xbd" "b" }));

//==============================================================================
enum class Kind { int32, int64, real };

struct NumberCase
{
    const char* json;
    Kind kind;
    double value;
};

class JsonReaderNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P (JsonReaderNumber, WholeNumbersTakeTheSmallestTypeThatHoldsThem)
{
    juce::var value;
    ASSERT_TRUE (read (GetParam().json, value).wasOk()) << GetParam().json;

    switch (GetParam().kind)
    {
        case Kind::int32: EXPECT_TRUE (value.isInt()) << GetParam().json; break;
        case Kind::int64: EXPECT_TRUE (value.isInt64()) << GetParam().json; break;
        case Kind::real:  EXPECT_TRUE (value.isDouble()) << GetParam().json; break;
    }

    EXPECT_EQ ((double) value, GetParam().value) << GetParam().json;
}

constexpr auto inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P (
    News, JsonReaderNumber,
    ::testing::Values (NumberCase { "0", Kind::int32, 0.0 },
                       NumberCase { "-0", Kind::int32, 0.0 },
                       NumberCase { "2147483647", Kind::int32, 2147483647.0 },
                       NumberCase { "-2147483648", Kind::int32, -2147483648.0 },
                       NumberCase { "2147483648", Kind::int64, 2147483648.0 },
                       NumberCase { "-2147483649", Kind::int64, -2147483649.0 },
                       NumberCase { "9223372036854775807", Kind::int64, 9223372036854775807.0 },
                       NumberCase { "-9223372036854775808", Kind::int64, -9223372036854775808.0 },
                       NumberCase { "9223372036854775808", Kind::real, 9223372036854775808.0 },
                       NumberCase { "123456789012345678901234567890", Kind::real, 123456789012345678901234567890.0 },
                       NumberCase { "1.5", Kind::real, 1.5 },
                       NumberCase { "1e2", Kind::real, 100.0 },
                       NumberCase { "1E+2", Kind::real, 100.0 },
                       NumberCase { "-2.5e-3", Kind::real, -0.0025 },
                       NumberCase { "4.0", Kind::real, 4.0 },
                       NumberCase { "1e999", Kind::real, inf },
                       NumberCase { "-1e999", Kind::real, -inf },
                       NumberCase { "1e4294967297", Kind::real, inf },
                       NumberCase { "1e-999", Kind::real, 0.0 }));

//==============================================================================
struct ErrorCase
{
    const char* json;
    const char* message;
};

class JsonReaderError : public ::testing::TestWithParam<ErrorCase> {};

// Only the standard: what a looser reader accepts is refused, with what and where.
TEST_P (JsonReaderError, RefusesTheTextAndSaysWhy)
{
    juce::var value { 42 };
    const auto result = read (juce::String::fromUTF8 (GetParam().json), value);
    EXPECT_TRUE (result.failed()) << GetParam().json;
    EXPECT_TRUE (result.getErrorMessage().contains (GetParam().message)) << GetParam().json << ": " << result.getErrorMessage();
    EXPECT_EQ (value, juce::var (42)) << "the result is left as it was";
}

INSTANTIATE_TEST_SUITE_P (
    News, JsonReaderError,
    ::testing::Values (ErrorCase { "", "at character 1: the text ends where a value should be" },
                       ErrorCase { "  ", "the text ends where a value should be" },
                       ErrorCase { "['a']", "at character 2: no value starts with this character" },
                       ErrorCase { "{'a': 1}", "member name in double quotes" },
                       ErrorCase { "{a: 1}", "member name in double quotes" },
                       ErrorCase { R"(["\x"])", "an escape the standard does not have" },
                       ErrorCase { R"(["\'"])", "an escape the standard does not have" },
                       ErrorCase { R"(["\u12"])", "four hex digits" },
                       ErrorCase { R"(["\u)", "four hex digits" },
                       ErrorCase { R"(["abc)", "a string that never ends" },
                       ErrorCase { R"(["a\)", "a string that never ends" },
                       ErrorCase { "[\"a\tb\"]", "a control character inside a string" },
                       ErrorCase { "[1,]", "no value starts with this character" },
                       ErrorCase { "[1 2]", "expected ',' or ']'" },
                       ErrorCase { "[1", "expected ',' or ']'" },
                       ErrorCase { R"({"a" 1})", "expected ':'" },
                       ErrorCase { R"({"a": 1,})", "member name in double quotes" },
                       ErrorCase { R"({"a": 1 "b": 2})", "expected ',' or '}'" },
                       ErrorCase { "[01]", "at character 3: expected ',' or ']'" },
                       ErrorCase { "[1.]", "without digits after its point" },
                       ErrorCase { "[.5]", "no value starts with this character" },
                       ErrorCase { "[+1]", "no value starts with this character" },
                       ErrorCase { "[1e]", "without digits in its exponent" },
                       ErrorCase { "[-]", "a number without digits" },
                       ErrorCase { "[- 1]", "a number without digits" },
                       ErrorCase { "[tru]", "no value starts like this" },
                       ErrorCase { "[nul", "no value starts like this" },
                       ErrorCase { "[NaN]", "no value starts with this character" },
                       ErrorCase { "[Infinity]", "no value starts with this character" },
                       ErrorCase { "[1] x", "at character 5: text after the value" },
                       ErrorCase { "[] []", "text after the value" },
                       ErrorCase { "[1, \xc3\xa9]", "at character 5: no value starts" }));

//==============================================================================
struct DepthCase
{
    const char* label;
    std::string text;
    int maxDepth;
    bool read;
};

std::ostream& operator<< (std::ostream& os, const DepthCase& c) { return os << c.label; }

// `levels` times open, then the core, then as many closes.
std::string nested (const std::string& open, const std::string& core, const std::string& close, size_t levels)
{
    return vessmor::test::repeated (open, levels) + core + vessmor::test::repeated (close, levels);
}

class JsonReaderDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P (JsonReaderDepth, ArraysAndObjectsNestNoDeeperThanTheLimit)
{
    juce::var value;
    const auto result = read (GetParam().text, value, GetParam().maxDepth);
    EXPECT_EQ (result.wasOk(), GetParam().read) << GetParam().label;
    if (! GetParam().read)
    {
        EXPECT_TRUE (result.getErrorMessage().contains ("nesting deeper than " + juce::String (GetParam().maxDepth) + " levels"))
            << result.getErrorMessage();
    }
}

INSTANTIATE_TEST_SUITE_P (
    News, JsonReaderDepth,
    ::testing::Values (DepthCase { "32 arrays", nested ("[", "", "]", 32), 32, true },
                       DepthCase { "33 arrays", nested ("[", "", "]", 33), 32, false },
                       DepthCase { "32 objects", nested ("{\"a\":", "1", "}", 32), 32, true },
                       DepthCase { "33 objects", nested ("{\"a\":", "1", "}", 33), 32, false },
                       DepthCase { "arrays and objects in turn, 32", nested ("[{\"a\":", "1", "}]", 16), 32, true },
                       DepthCase { "arrays and objects in turn, 33", nested ("[{\"a\":", "[]", "}]", 16), 32, false },
                       DepthCase { "siblings do not add up", "[" + nested ("[", "", "]", 31) + "," + nested ("[", "", "]", 31) + "]", 32, true },
                       DepthCase { "a scalar at limit 0", "1", 0, true },
                       DepthCase { "an array at limit 0", "[]", 0, false },
                       DepthCase { "limit 2", "[{}]", 2, true },
                       DepthCase { "past limit 2", "[[[]]]", 2, false }));

TEST (JsonReaderSize, AMegabyteOfSmallElementsReads)
{
    std::string text = "[";
    for (int i = 0; i < 100000; ++i)
        text += (i > 0 ? ",{\"id\":" : "{\"id\":") + std::to_string (i) + "}";
    text += "]";

    juce::var value;
    ASSERT_TRUE (read (text, value).wasOk());
    ASSERT_EQ (value.size(), 100000);
    EXPECT_EQ ((int) value[99999]["id"], 99999);
}

} // namespace
