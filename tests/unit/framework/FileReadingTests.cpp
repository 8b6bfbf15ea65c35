/*
 * Tests readFileText and readXmlFile, which read one of the product's files up to a byte cap.
 * Regular files, and links to them, up to the cap must be read. FIFOs, folders, links to /dev/zero
 * or to a folder, and files one byte over the cap must give nothing. Each case runs in
 * holdsInABoundedChild, so a reader that blocks or reads without end fails instead of hanging. A
 * second test checks the text matches juce::File::loadFileAsString on several contents and gives
 * nothing for a missing file.
 */
#include "../news/NewsTestSupport.h"
#include "framework/BV_FrameworkFiles.h"
#include "framework/BV_Plugin_Settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brevane;
using namespace vessmor::test;

namespace
{

// A well-formed document of exactly this many bytes.
juce::String documentOfSize (size_t bytes)
{
    const juce::String head ("<DOC>"), tail ("</DOC>");
    // Pads with spaces between the tags, which take 5 + 6 = 11 bytes, so 20 bytes gives 9 spaces;
    // bytes must be at least 11.
    return head + juce::String::repeatedString (" ", (int) (bytes - (size_t) (head.length() + tail.length()))) + tail;
}

enum class Kind { fifo, linkToDevZero, folder, linkToFolder, oversize, exactlyTheCap, linkToAFile };

struct ReadCase
{
    const char* label;
    Kind kind;
    size_t cap;
    bool readable;
};

std::ostream& operator<< (std::ostream& os, const ReadCase& c) { return os << c.label; }

class OurFileReader : public ::testing::TestWithParam<ReadCase>
{
protected:
    // The file of the case, named like one of ours.
    juce::File make (Kind kind, size_t cap) const
    {
        const auto file = folder / "Preset.bvp";
        const auto path = file.getFullPathName().toRawUTF8();

        switch (kind)
        {
            // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns
            // a value.
            case Kind::fifo:          EXPECT_EQ (::mkfifo (path, 0644), 0); break;
            case Kind::linkToDevZero: EXPECT_EQ (::symlink ("/dev/zero", path), 0); break;
            case Kind::folder:        EXPECT_TRUE (file.createDirectory()); break;
            // A link to the test's own root folder.
            case Kind::linkToFolder:  EXPECT_EQ (::symlink (folder.root.getFullPathName().toRawUTF8(), path), 0); break;
            case Kind::oversize:      writeText (file, documentOfSize (cap + 1)); break;
            case Kind::exactlyTheCap: writeText (file, documentOfSize (cap)); break;
            case Kind::linkToAFile:
                // The target is a 100-byte well-formed document, well under the cap, so only
                // following the link decides the answer.
                writeText (folder / "elsewhere.bvp", documentOfSize (100));
                EXPECT_EQ (::symlink ((folder / "elsewhere.bvp").getFullPathName().toRawUTF8(), path), 0);
                break;
        }
        return file;
    }

    TemporaryFolder folder;
};

TEST_P (OurFileReader, TakesRegularFilesUpToTheCapOnlyAndNeverWaits)
{
    const auto file = make (GetParam().kind, GetParam().cap);
    const auto cap = GetParam().cap;
    const auto readable = GetParam().readable;

    // Passes only if the child exits normally within its time and memory limits and both readers'
    // answers match readable.
    EXPECT_TRUE (holdsInABoundedChild ([&]
    {
        const auto text = readFileText (file, cap);
        const auto xml = readXmlFile (file, cap);
        // Readable means text in the optional and a non-null document; unreadable means neither.
        return text.has_value() == readable && (xml != nullptr) == readable;
    }));
}

INSTANTIATE_TEST_SUITE_P (
    Files, OurFileReader,
    ::testing::Values (ReadCase { "FIFO", Kind::fifo, maxSettingsFileBytes, false },
                       ReadCase { "symlink to /dev/zero", Kind::linkToDevZero, maxPresetFileBytes, false },
                       ReadCase { "folder", Kind::folder, maxSettingsFileBytes, false },
                       ReadCase { "symlink to a folder", Kind::linkToFolder, maxSettingsFileBytes, false },
                       ReadCase { "one byte over the settings cap", Kind::oversize, maxSettingsFileBytes, false },
                       ReadCase { "one byte over the preset cap", Kind::oversize, maxPresetFileBytes, false },
                       ReadCase { "exactly the settings cap", Kind::exactlyTheCap, maxSettingsFileBytes, true },
                       ReadCase { "symlink to a regular file", Kind::linkToAFile, maxSettingsFileBytes, true }));

TEST (OurFileText, IsDecodedAsFileDecodesIt)
{
    TemporaryFolder folder;
    // The empty string is included: strlen gives 0 and the file is created empty.
    for (const auto* bytes : { "plain", "caf\xc3\xa9", "\xef\xbb\xbf<A/>", "" })
    {
        const auto file = folder / "f.xml";
        file.deleteFile();
        file.create();
        file.appendData (bytes, std::strlen (bytes));
        // Streaming the bytes into the failure message names the case that failed.
        EXPECT_EQ (readFileText (file, 100), std::optional<juce::String> (file.loadFileAsString())) << bytes;
    }
    // A missing file gives no value rather than an empty string.
    EXPECT_FALSE (readFileText (folder / "missing.xml", 100).has_value());
}

} // namespace
