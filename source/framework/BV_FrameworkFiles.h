#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace brevane
{

// Folder that holds the maker's folder tree: /Users/Shared on macOS, the public documents
// folder on Windows, and on Linux $XDG_DATA_HOME or ~/.local/share (JUCE's "common documents"
// there is /opt, which users cannot write to).
juce::File getSharedDocumentsRoot();

// A stored path string as a file. Relative or empty text resolves against the working folder,
// as a plain file-system call would, instead of tripping JUCE's absolute-path assertion.
juce::File fileFromPath (const juce::String& path);

// Who may read a file we write: everybody the umask allows, or its owner only (from the moment
// it exists, not after a chmod).
enum class FileAccess { usual, ownerOnly };

// Writes the text as UTF-8 to a hidden sibling of its own (a short random name, created
// exclusively), syncs it to the disk and only then renames it over the target: a failed or short
// write never damages the file already there, and writers in several processes never mix their
// bytes; the last rename wins. False when the file could not be written.
bool replaceFileWithText (const juce::File& target, const juce::String& text,
                          FileAccess access = FileAccess::usual);

// The framework's XML file form: declaration, CR LF line ends, attributes wrapped at 60 columns.
bool writeXmlFile (const juce::XmlElement& element, const juce::File& target,
                   FileAccess access = FileAccess::usual);

// Takes every group and other permission off a plain file (through links), as a file holding a
// secret needs.
enum class OwnerOnlyResult { wasOwnerOnly, tightened, failed };
OwnerOnlyResult makeOwnerOnly (const juce::File& file);

// Caps on what we read: the settings and news files are a few hundred bytes, a preset a few
// kilobytes; anything far beyond that is not ours.
constexpr size_t maxSettingsFileBytes = 1 << 20;
constexpr size_t maxPresetFileBytes = 4 << 20;

// The text of a regular file (through symlinks) of at most maxBytes; nothing for a folder, a
// FIFO, a device or a larger file, without waiting on any of them or reading past the cap.
std::optional<juce::String> readFileText (const juce::File& file, size_t maxBytes);

// The document's root element, or nullptr when the file is missing, unreadable, not a regular
// file of at most maxBytes, or not well-formed XML.
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, size_t maxBytes = maxSettingsFileBytes);

// Leading decimal integer of a text, 0 when there is none: how every file of ours reads its
// integers (atoi's rule, clamped to int instead of overflowing).
int readLeadingInt (const juce::String& text);

// The same for text in memory (host state, for one).
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

} // namespace brevane
