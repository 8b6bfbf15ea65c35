#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace brevane
{

// An http(s) address read strictly, for everything that leaves the plug-in as a link or a
// request: the news endpoint, each redirect, every page handed to the browser. juce::URL is
// too lenient for that (it ignores a user name in front of the host, and re-encodes queries).
struct BV_WebAddress
{
    juce::String scheme; // "http" or "https", lower case
    juce::String host;   // lower case; an IPv6 address keeps its brackets
    int port = 0;        // as given, or the scheme's default
    juce::String rest;   // path, query and fragment; only characters RFC 3986 allows

    // Refused: any other scheme, a user name or password before the host, a host that is not a
    // plain name, a dotted-quad address or a bracketed IPv6 address (so no "127.1", no "0x7f.1",
    // no trailing dot), a port outside 1-65535, blanks around the text, control characters.
    // Characters outside RFC 3986 after the host (spaces, quotes, backticks, braces, non-ASCII)
    // are percent-encoded, as is a "%" not followed by two hex digits.
    static std::optional<BV_WebAddress> parse (const juce::String& text);

    // The address as text: scheme://host[:port]rest, the port only when it is not the default.
    juce::String toString() const;

    // The reference from a Location header, taken relative to this address.
    std::optional<BV_WebAddress> resolve (const juce::String& reference) const;

    // Same scheme, host and port.
    bool isSameOrigin (const BV_WebAddress& other) const;

    // 127.0.0.0/8, ::1 or "localhost": traffic that never leaves the machine.
    bool isLoopback() const;

    // A secret may travel only encrypted, or to this machine.
    bool mayCarryCredential() const { return scheme == "https" || isLoopback(); }
};

} // namespace brevane
