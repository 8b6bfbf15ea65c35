/*
 * Reads JSON by recursive descent over one shared character pointer. parse builds a reader, reads
 * a single value and then requires nothing but white space up to the end of the text. readValue
 * picks a reader from the first character; readArray and readObject call readValue back for each
 * element or member with the depth one higher, so the nesting limit is checked as the recursion
 * happens rather than beforehand. On the first error, fail records a message with the character
 * position and returns false, and every caller passes that false straight up without reading
 * further.
 */
#include "BV_JsonReader.h"

#include <clocale>
#include <cstdlib>
#include <limits>

#if ! JUCE_WINDOWS
 #include <locale.h>
#endif

namespace brevane
{

namespace
{
    // Only the ASCII digits, which are the only digits the JSON grammar allows.
    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    constexpr juce::juce_wchar replacementCharacter = 0xfffd;

    // Whatever locale the host has set: a JSON number always has a "." for its point.
    double readDouble (const juce::String& number)
    {
       #if JUCE_WINDOWS
        // Made once on the first call and kept for the life of the process; the locale-taking
        // strtod variant ignores the host's global locale, so "1.5" reads as 1.5 even where the
        // local decimal mark is a comma.
        static const auto cLocale = _create_locale (LC_ALL, "C");
        return _strtod_l (number.toRawUTF8(), nullptr, cLocale);
       #else
        static const auto cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
        return strtod_l (number.toRawUTF8(), nullptr, cLocale);
       #endif
    }
}

// result is assigned only on success, so on failure the caller's var keeps whatever it held
// before.
juce::Result BV_JsonReader::parse (const juce::String& text, int maxDepth, juce::var& result)
{
    BV_JsonReader reader (text, maxDepth);
    juce::var value;

    reader.skipWhitespace();
    if (! reader.readValue (value, 0))
        return juce::Result::fail (reader.error);

    reader.skipWhitespace();
    // An empty pointer means the terminator, so "1 2" fails here with "at character 3".
    if (! reader.position.isEmpty())
    {
        reader.fail ("text after the value");
        return juce::Result::fail (reader.error);
    }

    result = std::move (value);
    return juce::Result::ok();
}

BV_JsonReader::BV_JsonReader (const juce::String& text, int depthLimit)
    : position (text.getCharPointer()), start (text.getCharPointer()), maxDepth (depthLimit)
{
}

bool BV_JsonReader::fail (const juce::String& what)
{
    // lengthUpTo counts characters, not UTF-8 bytes, from the start, and the +1 makes the count
    // 1-based: a failure on the very first character reads "at character 1".
    error = "at character " + juce::String ((juce::int64) start.lengthUpTo (position) + 1) + ": " + what;
    return false;
}

void BV_JsonReader::skipWhitespace()
{
    // Only the four characters the standard names.
    while (*position == ' ' || *position == '\t' || *position == '\n' || *position == '\r')
        ++position;
}

// Every reader below looks at a character before it steps over it: stepping over the
// terminator would leave the text.
bool BV_JsonReader::readValue (juce::var& value, int depth)
{
    // At the end of the text the pointer reads 0, which case 0 reports instead of letting a reader
    // step past it.
    switch (*position)
    {
        // The depth rises when a bracket is met, so a top-level array is depth 1: maxDepth 1
        // accepts "[1]" but rejects "[[1]]".
        case '[':  return readArray (value, depth + 1);
        case '{':  return readObject (value, depth + 1);
        case 't':  value = true;  return readWord ("true");
        case 'f':  value = false; return readWord ("false");
        case 'n':  value = juce::var(); return readWord ("null");
        case 0:    return fail ("the text ends where a value should be");
        default:   break;
    }

    if (*position == '"')
    {
        juce::String text;
        if (! readString (text))
            return false;
        value = text;
        return true;
    }

    if (*position == '-' || isDigit (*position))
        return readNumber (value);

    return fail ("no value starts with this character");
}

bool BV_JsonReader::readWord (const char* word)
{
    // A mismatch, including the terminator's 0, stops the loop before the step, so "tru" at the
    // end fails without reading past. "trueX" passes here, and the caller then fails on the X.
    for (; *word != 0; ++word, ++position)
        if (*position != (juce::juce_wchar) *word)
            return fail ("no value starts like this");

    return true;
}

bool BV_JsonReader::readArray (juce::var& value, int depth)
{
    // Checked before the bracket is stepped over, so the error points at the bracket that is one
    // level too deep.
    if (depth > maxDepth)
        return fail ("nesting deeper than " + juce::String (maxDepth) + " levels");

    ++position;
    juce::Array<juce::var> elements;
    skipWhitespace();

    // The empty case is handled only here; after a ',' the loop insists on a value, so "[1,]"
    // fails with "no value starts with this character".
    if (*position == ']')
    {
        ++position;
        value = std::move (elements);
        return true;
    }

    for (;;)
    {
        juce::var element;
        skipWhitespace();
        if (! readValue (element, depth))
            return false;
        elements.add (std::move (element));

        skipWhitespace();
        if (*position == ']')
        {
            ++position;
            value = std::move (elements);
            return true;
        }

        if (*position != ',')
            return fail ("expected ',' or ']'");
        ++position;
    }
}

bool BV_JsonReader::readObject (juce::var& value, int depth)
{
    if (depth > maxDepth)
        return fail ("nesting deeper than " + juce::String (maxDepth) + " levels");

    ++position;
    auto* object = new juce::DynamicObject();
    // From here the var owns the object, so an early return releases it through the reference
    // count.
    value = juce::var (object);
    skipWhitespace();

    if (*position == '}')
    {
        ++position;
        return true;
    }

    for (;;)
    {
        skipWhitespace();
        if (*position != '"')
            return fail ("expected a member name in double quotes");

        juce::String name;
        if (! readString (name))
            return false;

        skipWhitespace();
        if (*position != ':')
            return fail ("expected ':'");
        ++position;

        juce::var member;
        skipWhitespace();
        if (! readValue (member, depth))
            return false;

        // setProperty replaces an existing member, so with duplicate names the last one wins; a
        // member named "" is still read in full so that the parsing position moves past it.
        if (name.isNotEmpty())
            object->setProperty (name, std::move (member));

        skipWhitespace();
        if (*position == '}')
        {
            ++position;
            return true;
        }

        if (*position != ',')
            return fail ("expected ',' or '}'");
        ++position;
    }
}

bool BV_JsonReader::readString (juce::String& text)
{
    // Steps over the opening quote, which the caller has already checked.
    ++position;
    juce::MemoryOutputStream utf8;

    for (;;)
    {
        auto c = *position;

        if (c == 0)
            return fail ("a string that never ends");

        // A raw tab or newline inside a string is rejected too; those must be written as escapes.
        if (c < 0x20)
            return fail ("a control character inside a string");

        ++position;

        if (c == '"')
            break;

        if (c == '\\')
        {
            const auto escaped = *position;
            if (escaped == 0)
                return fail ("a string that never ends");
            // Safe to step: the check above ruled out the terminator.
            ++position;

            switch (escaped)
            {
                case '"': case '\\': case '/': c = escaped; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case 'u': if (! readUnicodeEscape (c)) return false; break;
                default:  return fail ("an escape the standard does not have");
            }
        }

        // Each character, whether literal or escaped, is re-encoded as UTF-8.
        utf8.appendUTF8Char (c);
    }

    text = utf8.toUTF8();
    return true;
}

bool BV_JsonReader::readUnicodeEscape (juce::juce_wchar& c)
{
    // The step comes after each check, so on a bad digit the position stays on it and the error
    // message points there.
    const auto readFourHexDigits = [this] (juce::juce_wchar& unit)
    {
        unit = 0;
        for (int i = 0; i < 4; ++i, ++position)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (*position);
            if (digit < 0)
                return false;
            unit = (unit << 4) | (juce::juce_wchar) digit;
        }
        return true;
    };

    if (! readFourHexDigits (c))
        return fail ("a \\u escape without four hex digits");

    // position[1] is read only after a backslash, which is never the terminator, so it stays
    // inside the text.
    if (c >= 0xd800 && c <= 0xdbff && *position == '\\' && position[1] == 'u')
    {
        // A high surrogate takes the low one of a following \u escape, if that is one.
        const auto afterHigh = position;
        position += 2;
        juce::juce_wchar low = 0;

        if (readFourHexDigits (low) && low >= 0xdc00 && low <= 0xdfff)
        {
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            return true;
        }

        // Not a valid pair: the second escape is read on its own by readString's next pass, and
        // the lone high surrogate becomes U+FFFD below.
        position = afterHigh;
    }

    if (c == 0 || (c >= 0xd800 && c <= 0xdfff))
        c = replacementCharacter;

    return true;
}

bool BV_JsonReader::readDigits()
{
    if (! isDigit (*position))
        return false;

    while (isDigit (*position))
        ++position;

    return true;
}

// After a leading 0 no further digit is taken, so "01" reads as 0 and the "1" then fails as
// unexpected text.
bool BV_JsonReader::readNumber (juce::var& value)
{
    const auto numberStart = position;
    const bool negative = *position == '-';
    if (negative)
        ++position;

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    if (*position == '0')
        ++position;
    else if (! readDigits())
        return fail ("a number without digits");

    // Stays true only without a fraction or exponent, so "1.0" and "1e2" become doubles.
    bool whole = true;

    if (*position == '.')
    {
        ++position;
        whole = false;
        if (! readDigits())
            return fail ("a number without digits after its point");
    }

    if (*position == 'e' || *position == 'E')
    {
        ++position;
        whole = false;
        if (*position == '+' || *position == '-')
            ++position;
        if (! readDigits())
            return fail ("a number without digits in its exponent");
    }

    const juce::String literal (numberStart, position);

    if (whole)
    {
        // Accumulated towards the sign, so that the most negative int64 fits too.
        juce::int64 number = 0;
        bool fits = true;

        for (auto p = literal.getCharPointer() + (negative ? 1 : 0); fits && ! p.isEmpty(); ++p)
        {
            const auto digit = (juce::int64) (*p - '0');
            // Tested before the multiplication, so nothing overflows. Example:
            // -9223372036854775808 fits, because at its last digit number equals (min + 8) / 10;
            // the positive 9223372036854775808 does not fit and goes on to readDouble.
            fits = negative ? number >= (std::numeric_limits<juce::int64>::min() + digit) / 10
                            : number <= (std::numeric_limits<juce::int64>::max() - digit) / 10;
            if (fits)
                number = negative ? number * 10 - digit : number * 10 + digit;
        }

        if (fits)
        {
            // Example: 3000000000 is out of int range and is stored as an int64.
            if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
                value = (int) number;
            else
                value = number;
            return true;
        }
    }

    // strtod returns HUGE_VAL past the double range, so "1e999" becomes inf.
    value = readDouble (literal);
    return true;
}

} // namespace brevane
