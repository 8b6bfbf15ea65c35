#pragma once

#include <juce_core/juce_core.h>

// Hands web pages and folders to the desktop. On Linux JUCE's own launchers run the text through
// "/bin/sh -c", where a "$(...)" in a feed link or a folder name would run; these never start a
// shell: xdg-open gets the page or folder as its single argument.
namespace brevane::desktop
{

// Opens the page in the default browser, in the form BV_WebAddress gives it; false when the
// text is not an address it accepts, or the browser could not be started.
bool openWebPage (const juce::String& url);

// Opens an existing folder in the file browser; false for anything else, or when the file
// browser could not be started.
bool openFolder (const juce::File& folder);

#if JUCE_LINUX || JUCE_BSD
// Starts the program (found on PATH) with exactly these arguments, no shell in between, with
// its input and output on /dev/null and none of our other descriptors, in a session of its
// own. Nobody waits for it: a reaper thread collects it when it ends, so it never lingers as
// our zombie. True once it is running, false when it could not be started.
bool startDetached (const juce::String& program, const juce::StringArray& arguments);
#endif

} // namespace brevane::desktop
