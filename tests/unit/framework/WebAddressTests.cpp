#include "framework/BV_WebAddress.h"

#include <gtest/gtest.h>

using brevane::BV_WebAddress;

namespace
{

// An address as text, or "refused"; expected values are written the same way.
juce::String describe (const std::optional<BV_WebAddress>& address)
{
    return address.has_value() ? address->toString() : juce::String ("refused");
}

juce::String describe (const char* expected)
{
    return expected != nullptr ? juce::String (expected) : juce::String ("refused");
}

// A text to read, or a Location to resolve, and the address expected from it.
struct AddressCase
{
    const char* text;
    const char* expected; // nullptr: refused
};

std::ostream& operator<< (std::ostream& os, const AddressCase& c) { return os << c.text; }

class WebAddressParse : public ::testing::TestWithParam<AddressCase> {};

TEST_P (WebAddressParse, AcceptsOnlyStrictHttpAddressesInTheirEncodedForm)
{
    EXPECT_EQ (describe (BV_WebAddress::parse (juce::String::fromUTF8 (GetParam().text))), describe (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (
    Web, WebAddressParse,
    ::testing::Values (
        // Kept as they are, but for the scheme, the host's case and a default port.
        AddressCase { "https://brevane.example/a?b=c&d=e#f", "https://brevane.example/a?b=c&d=e#f" },
        AddressCase { "HTTP://Brevane.EXAMPLE:80/Path", "http://brevane.example/Path" },
        AddressCase { "https://brevane.example:8443", "https://brevane.example:8443" },
        AddressCase { "http://127.0.0.2:8080?q", "http://127.0.0.2:8080?q" },
        AddressCase { "http://[::1]:81/x", "http://[::1]:81/x" },
        AddressCase { "https://a.example/~x/-_.!$&'()*+,;=:@/?%2F%aB", "https://a.example/~x/-_.!$&'()*+,;=:@/?%2F%aB" },

        // What RFC 3986 does not allow is percent-encoded.
        AddressCase { "https://brevane.example/a$(touch${IFS}pwned)", "https://brevane.example/a$(touch$%7BIFS%7Dpwned)" },
        AddressCase { "https://brevane.example/`id` a|b\"c<d>\\e^", "https://brevane.example/%60id%60%20a%7Cb%22c%3Cd%3E%5Ce%5E" },
        AddressCase { "https://brevane.example/caf\xc3\xa9", "https://brevane.example/caf%C3%A9" },
        AddressCase { "https://brevane.example/100%/%zz#a#b[c]", "https://brevane.example/100%25/%25zz#a%23b%5Bc%5D" },

        // Refused: other schemes, blanks and control characters.
        AddressCase { "ftp://brevane.example/", nullptr },
        AddressCase { "javascript:alert(1)", nullptr },
        AddressCase { "https:brevane.example", nullptr },
        AddressCase { "https:/brevane.example", nullptr },
        AddressCase { " https://brevane.example", nullptr },
        AddressCase { "https://brevane.example/\n", nullptr },
        AddressCase { "https://brevane.example/a\nb", nullptr },
        AddressCase { "https://brevane.example/a\tb", nullptr },
        AddressCase { "https://brevane.example/a\x7f", nullptr },

        // Refused: user names and passwords, whatever they look like.
        AddressCase { "https://user:pass@brevane.example/", nullptr },
        AddressCase { "http://127.0.0.1:8080:@127.0.0.2/", nullptr },
        AddressCase { "http://127.0.0.1:8080@127.0.0.2/", nullptr },
        AddressCase { "https://brevane.example\\@evil.example/", nullptr },
        AddressCase { "https://@brevane.example/", nullptr },

        // Refused: hosts that are not plain names, dotted quads or IPv6 literals.
        AddressCase { "https://", nullptr },
        AddressCase { "https:///path", nullptr },
        AddressCase { "https://:443/", nullptr },
        AddressCase { "https://exa mple.com", nullptr },
        AddressCase { "https://br\xc3\xa9vane.example/", nullptr },
        AddressCase { "https://brevane.example./", nullptr },
        AddressCase { "https://.brevane.example/", nullptr },
        AddressCase { "https://brevane..example/", nullptr },
        AddressCase { "https://brevane.example;id/", nullptr },
        AddressCase { "https://brevane_x.example/", nullptr },
        AddressCase { "http://127.1/", nullptr },
        AddressCase { "http://2130706433/", nullptr },
        AddressCase { "http://0x7f.0.0.1/", nullptr },
        AddressCase { "http://0177.0.0.1/", nullptr },
        AddressCase { "http://127.0.0.256/", nullptr },
        AddressCase { "http://127.0.0.1./", nullptr },
        AddressCase { "http://[::1/", nullptr },
        AddressCase { "http://[fe80::1%25eth0]/", nullptr },
        AddressCase { "http://[::1]x/", nullptr },

        // Refused: ports that are empty, zero, too large or not numbers.
        AddressCase { "http://brevane.example:/", nullptr },
        AddressCase { "http://brevane.example:0/", nullptr },
        AddressCase { "http://brevane.example:65536/", nullptr },
        AddressCase { "http://brevane.example:8o/", nullptr },
        AddressCase { "http://brevane.example:-1/", nullptr }));

//==============================================================================
class WebAddressResolve : public ::testing::TestWithParam<AddressCase> {};

TEST_P (WebAddressResolve, LocationIsTakenRelativeToTheAddressThatSentIt)
{
    const auto from = BV_WebAddress::parse ("http://127.0.0.1:8080/api/v1/feed?x=1#top");
    ASSERT_TRUE (from.has_value());

    EXPECT_EQ (describe (from->resolve (GetParam().text)), describe (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (
    Web, WebAddressResolve,
    ::testing::Values (AddressCase { "https://other.example/n", "https://other.example/n" },
                       AddressCase { "//127.0.0.2:8080/n", "http://127.0.0.2:8080/n" },
                       AddressCase { "/n?y=2", "http://127.0.0.1:8080/n?y=2" },
                       AddressCase { "n", "http://127.0.0.1:8080/api/v1/n" },
                       AddressCase { "?y=2", "http://127.0.0.1:8080/api/v1/feed?y=2" },
                       AddressCase { "#end", "http://127.0.0.1:8080/api/v1/feed?x=1#end" },
                       AddressCase { "", nullptr },
                       AddressCase { "//127.0.0.1:8080:@127.0.0.2/n", nullptr },
                       AddressCase { "file:///etc/passwd", nullptr },
                       AddressCase { "javascript:alert(1)", nullptr }));

//==============================================================================
struct OriginCase
{
    const char* a;
    const char* b;
    bool same;
};

std::ostream& operator<< (std::ostream& os, const OriginCase& c) { return os << c.a << " vs " << c.b; }

class WebAddressOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P (WebAddressOrigin, IsSchemeHostAndPort)
{
    const auto a = BV_WebAddress::parse (GetParam().a);
    const auto b = BV_WebAddress::parse (GetParam().b);
    ASSERT_TRUE (a.has_value() && b.has_value());
    EXPECT_EQ (a->isSameOrigin (*b), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P (
    Web, WebAddressOrigin,
    ::testing::Values (OriginCase { "https://news.example/a", "https://news.example/b?c", true },
                       OriginCase { "https://news.example/a", "HTTPS://NEWS.Example:443/", true },
                       OriginCase { "http://127.0.0.1:8080/", "http://127.0.0.1:8080/x", true },
                       OriginCase { "https://news.example/a", "http://news.example/a", false },
                       OriginCase { "https://news.example/a", "https://news.example:8443/a", false },
                       OriginCase { "https://news.example/a", "https://news.example.evil.example/a", false },
                       OriginCase { "http://127.0.0.1:8080/", "http://127.0.0.2:8080/", false }));

//==============================================================================
struct CredentialCase
{
    const char* endpoint;
    bool mayCarry;
};

std::ostream& operator<< (std::ostream& os, const CredentialCase& c) { return os << c.endpoint; }

class WebAddressCredential : public ::testing::TestWithParam<CredentialCase> {};

TEST_P (WebAddressCredential, GoesOnlyOverHttpsOrToThisMachine)
{
    const auto address = BV_WebAddress::parse (GetParam().endpoint);
    ASSERT_TRUE (address.has_value());
    EXPECT_EQ (address->mayCarryCredential(), GetParam().mayCarry);
}

INSTANTIATE_TEST_SUITE_P (
    Web, WebAddressCredential,
    ::testing::Values (CredentialCase { "https://news.example/feed", true },
                       CredentialCase { "https://203.0.113.7/feed", true },
                       CredentialCase { "http://127.0.0.1:8080/feed", true },
                       CredentialCase { "http://127.255.0.2/feed", true },
                       CredentialCase { "http://LocalHost:8080/feed", true },
                       CredentialCase { "http://[::1]/feed", true },
                       CredentialCase { "http://[0:0:0:0:0:0:0:1]/feed", true },
                       CredentialCase { "http://news.example/feed", false },
                       CredentialCase { "http://127.example/feed", false },
                       CredentialCase { "http://localhost.example/feed", false },
                       CredentialCase { "http://128.0.0.1/feed", false },
                       CredentialCase { "http://0.0.0.0/feed", false },
                       CredentialCase { "http://[::2]/feed", false }));

} // namespace
