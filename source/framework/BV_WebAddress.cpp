/*
 * Parses http and https addresses strictly into a scheme, a lower-case host, a port and a
 * percent-encoded rest, and rebuilds them as text. parse checks in order: no surrounding blanks or
 * control characters, one of the two schemes, no "@" in the authority, then either a bracketed
 * IPv6 literal or a plain host, then an optional port. resolve builds absolute text from a
 * reference against this address and passes it back through parse, so every resolved result meets
 * the same checks. isSameOrigin and isLoopback work only on the parsed fields.
 */
#include "BV_WebAddress.h"

#include <algorithm>
#include <cstring>

#if JUCE_WINDOWS
 #include <ws2tcpip.h>
#else
 #include <arpa/inet.h>
#endif

namespace brevane
{

namespace
{
    int defaultPort (const juce::String& scheme) { return scheme == "https" ? 443 : 80; }

    bool isDecimalOctet (const juce::String& label)
    {
        // A leading zero is refused except for "0" itself, and at most three digits keep
        // getIntValue small. So "255" passes, while "256", "01" and "" fail.
        return label.isNotEmpty() && label.length() <= 3 && label.containsOnly ("0123456789")
               && (label == "0" || ! label.startsWithChar ('0')) && label.getIntValue() <= 255;
    }

    bool isDottedQuad (const juce::String& host)
    {
        const auto labels = juce::StringArray::fromTokens (host, ".", {});
        return labels.size() == 4 && std::all_of (labels.begin(), labels.end(), isDecimalOctet);
    }

    // A name of letters, digits and hyphens between single dots, or a plain dotted quad. Any text
    // that ends like a number must be the dotted quad: resolvers read "127.1", "0x7f.1" and
    // "2130706433" as addresses, and those are exactly the forms that fool origin checks.
    bool isPlainHost (const juce::String& host)
    {
        // 253 characters is the limit for a whole name and 63 for each label. The character set
        // excludes "_", "@", "%" and all non-ASCII characters.
        if (host.isEmpty() || host.length() > 253
            || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
            return false;

        const auto labels = juce::StringArray::fromTokens (host, ".", {});
        for (const auto& label : labels)
            if (label.isEmpty() || label.length() > 63)
                return false;

        // Only the last label decides whether the host looks numeric. "example.123" must then be a
        // full dotted quad and fails, while "123.example" is accepted as a name.
        const auto& last = labels[labels.size() - 1];
        if (last.containsOnly ("0123456789") || last.startsWithIgnoreCase ("0x"))
            return isDottedQuad (host);

        return true;
    }

    bool isIPv6Literal (const juce::String& inside)
    {
        unsigned char buffer[16];
        // The character check comes first, so text such as a "%" zone suffix never reaches
        // inet_pton. A result of 1 from inet_pton confirms a well-formed IPv6 address.
        return inside.containsOnly ("0123456789abcdefABCDEF:.")
               && ::inet_pton (AF_INET6, inside.toRawUTF8(), buffer) == 1;
    }

    std::optional<int> readPort (const juce::String& text)
    {
        // The length check keeps getIntValue from overflowing on long digit strings. "0" and
        // "65536" are then refused by the range check, and "+80" or "" by the digit check.
        if (text.isEmpty() || text.length() > 5 || ! text.containsOnly ("0123456789"))
            return std::nullopt;

        const auto port = text.getIntValue();
        return port >= 1 && port <= 65535 ? std::optional<int> (port) : std::nullopt;
    }

    bool isRfc3986Character (juce::uint8 c)
    {
        // Bytes at or above 0x80 are never taken as letters, so every byte of a multi-byte UTF-8
        // character gets encoded.
        return (c < 0x80 && juce::CharacterFunctions::isLetterOrDigit ((char) c))
               || juce::String ("-._~!$&'()*+,;=:@/?").containsChar ((juce::juce_wchar) c);
    }

    bool isHexDigit (juce::uint8 c) { return juce::CharacterFunctions::getHexDigitValue (c) >= 0; }

    // Path, query and fragment with everything RFC 3986 does not allow there percent-encoded.
    juce::String encodeRest (const juce::String& rest)
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (rest.toRawUTF8());
        const auto size = rest.getNumBytesAsUTF8();

        juce::String result;
        // Each byte becomes at most three characters: "%" and two hex digits.
        result.preallocateBytes (size * 3);
        bool inFragment = false;

        for (size_t i = 0; i < size; ++i)
        {
            const auto c = bytes[i];
            // A "%" counts as an existing escape only when two hex digits follow within the text.
            // So "%zz" becomes "%25zz", and a "%" in one of the last two places is encoded.
            const bool escape = c == '%' && i + 2 < size && isHexDigit (bytes[i + 1]) && isHexDigit (bytes[i + 2]);

            // Only the first "#" starts the fragment; later ones are encoded, so "/a#b#c" becomes
            // "/a#b%23c".
            if (isRfc3986Character (c) || escape || (c == '#' && ! inFragment))
            {
                inFragment = inFragment || c == '#';
                result << (char) c;
            }
            else
            {
                // For example, a space gives "%20", and the two UTF-8 bytes of "é" give "%C3%A9".
                result << '%' << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
            }
        }

        return result;
    }

    // "javascript:x" is an absolute reference with its own scheme, not a relative path.
    bool hasScheme (const juce::String& reference)
    {
        const auto colon = reference.indexOfChar (':');
        // A colon at index 0, or a first character that is not a letter, means there is no scheme.
        // So ":x" and "1a:b" are handled as relative references.
        if (colon <= 0 || ! juce::CharacterFunctions::isLetter (reference[0]))
            return false;

        return reference.substring (0, colon).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
    }
}

std::optional<BV_WebAddress> BV_WebAddress::parse (const juce::String& text)
{
    // Leading or trailing whitespace refuses the whole text rather than being trimmed away.
    if (text != text.trim())
        return std::nullopt;

    // Every code point is checked, so a tab or newline anywhere, including in the path, refuses
    // the text.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || c == 0x7f)
            return std::nullopt;

    BV_WebAddress address;

    if (text.startsWithIgnoreCase ("http://"))
        address.scheme = "http";
    else if (text.startsWithIgnoreCase ("https://"))
        address.scheme = "https";
    else
        return std::nullopt;

    const auto afterScheme = text.fromFirstOccurrenceOf ("://", false, false);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd);
    address.rest = encodeRest (authorityEnd < 0 ? juce::String() : afterScheme.substring (authorityEnd));

    // No user name or password: "http://trusted:@other/" goes to "other".
    if (authority.containsChar ('@'))
        return std::nullopt;

    juce::String host, portText;
    bool hasPort = false;

    if (authority.startsWithChar ('['))
    {
        const auto close = authority.indexOfChar (']');
        if (close < 0 || ! isIPv6Literal (authority.substring (1, close)))
            return std::nullopt;

        // The host keeps its brackets, so toString and isLoopback see "[::1]". Anything after "]"
        // must be empty or a ":" followed by the port.
        host = authority.substring (0, close + 1);
        const auto after = authority.substring (close + 1);
        if (after.isNotEmpty() && ! after.startsWithChar (':'))
            return std::nullopt;

        // A bare ":" after the brackets sets hasPort with empty port text, which readPort then
        // refuses.
        hasPort = after.isNotEmpty();
        portText = after.substring (1);
    }
    else
    {
        // The first colon splits host from port, so "a.com:80:1" gives port text "80:1", which is
        // refused later. With no colon the port text is never used.
        const auto colon = authority.indexOfChar (':');
        host = colon < 0 ? authority : authority.substring (0, colon);
        hasPort = colon >= 0;
        portText = authority.substring (colon + 1);

        if (! isPlainHost (host))
            return std::nullopt;
    }

    // Lower-casing makes the host comparison in isSameOrigin and the "localhost" check in
    // isLoopback ignore case for parsed addresses.
    address.host = host.toLowerCase();
    address.port = defaultPort (address.scheme);

    if (hasPort)
    {
        const auto port = readPort (portText);
        if (! port.has_value())
            return std::nullopt;
        address.port = *port;
    }

    return address;
}

juce::String BV_WebAddress::toString() const
{
    return scheme + "://" + host + (port != defaultPort (scheme) ? ":" + juce::String (port) : juce::String()) + rest;
}

std::optional<BV_WebAddress> BV_WebAddress::resolve (const juce::String& reference) const
{
    if (reference.isEmpty())
        return std::nullopt;

    // An absolute reference with any other scheme also goes through parse, which refuses it.
    if (hasScheme (reference))
        return parse (reference);

    if (reference.startsWith ("//"))
        return parse (scheme + ":" + reference);

    const auto origin = BV_WebAddress { scheme, host, port, {} }.toString();
    const auto withoutFragment = rest.upToFirstOccurrenceOf ("#", false, false);
    const auto path = withoutFragment.upToFirstOccurrenceOf ("?", false, false);

    if (reference.startsWithChar ('/'))
        return parse (origin + reference);

    if (reference.startsWithChar ('?'))
        return parse (origin + path + reference);

    if (reference.startsWithChar ('#'))
        return parse (origin + withoutFragment + reference);

    const auto folder = path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", true, false) : juce::String ("/");
    return parse (origin + folder + reference);
}

bool BV_WebAddress::isSameOrigin (const BV_WebAddress& other) const
{
    return scheme == other.scheme && host == other.host && port == other.port;
}

bool BV_WebAddress::isLoopback() const
{
    if (host == "localhost")
        return true;

    if (host.startsWithChar ('['))
    {
        unsigned char bytes[16];
        const auto inside = host.substring (1, host.length() - 1);
        static const unsigned char loopback[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
        // Compares the 16 parsed bytes with ::1, so longer spellings of that address also match.
        return ::inet_pton (AF_INET6, inside.toRawUTF8(), bytes) == 1 && std::memcmp (bytes, loopback, 16) == 0;
    }

    // Only a valid dotted quad whose first octet is 127 counts; a name like "127.example" fails
    // isDottedQuad.
    return isDottedQuad (host) && host.startsWith ("127.");
}

} // namespace brevane
