#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace brevane
{

// One fetched news entry.
struct BV_NewsItem
{
    int id = 0;
    juce::String title, url, tags;
    bool read = false;
    bool isForThisPlugin = false;
};

// One entry of newsfeed.xml as loaded.
struct BV_StoredNewsEntry
{
    int id = 0;
    bool read = false;
    bool isForThisPlugin = false;
};

// What the bell shows: the fetched items, the entries of newsfeed.xml and how many are unread.
struct BV_NewsState
{
    juce::Array<BV_NewsItem> fetched;
    juce::Array<BV_StoredNewsEntry> stored;
    int unreadCount = 0;
};

// newsfeed.xml, which remembers the news already seen. These calls read and write the disk:
// the news thread makes them, never the message thread.
namespace newsfeed
{
    constexpr const char* fileName = "newsfeed.xml";

    // The most items kept from a feed and read from the file. The feed lists the newest first;
    // a real one holds a few dozen. Bounds the file far below what the reader accepts, and
    // every pass over the lists on the message thread.
    constexpr int maxItems = 1000;

    // The file's first maxItems entries. Nothing when there is no file (missing, a folder, or
    // no path); an empty list when it is not a NEWSFEED document (damaged, or too large).
    std::optional<juce::Array<BV_StoredNewsEntry>> readNewsFile (const juce::File&);

    // The first maxItems items, each marked read when allRead; false when nothing was written.
    bool writeNewsFile (const juce::File&, const juce::Array<BV_NewsItem>& items, bool allRead);

    // A fetch held against the file: without a file, one is written with every item unread;
    // with one, the feed has changed when its first id or its length differs from the file's,
    // and then the items missing from the file are unread, else the entries not marked read.
    BV_NewsState compareWithNewsFile (const juce::File&, const juce::Array<BV_NewsItem>& fetched);
} // namespace newsfeed

} // namespace brevane
