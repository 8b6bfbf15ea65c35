/*
 * Tests replaceFileWithText with names at and near the 255-byte limit: plain, hidden and
 * multi-byte UTF-8. A write followed by a replace must both succeed. A write cut short by a file
 * size limit must leave the old contents. In every case the target must be the only entry left in
 * the folder.
 */
#include "FrameworkTestSupport.h"
#include "framework/BV_FrameworkFiles.h"

#include <gtest/gtest.h>

using vessmor::test::TemporaryFolder;

namespace
{

// Names up to the file system's limit of 255 bytes, counted in UTF-8.
struct NameCase
{
    const char* label;
    juce::String name;
    size_t bytes;
};

class LongFileName : public ::testing::TestWithParam<NameCase>
{
protected:
    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;
        for (const auto& file : folder.root.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());
        return names;
    }

    TemporaryFolder folder;
};

TEST_P (LongFileName, IsWrittenAndReplacedWithoutATemporaryLeft)
{
    const auto target = folder.root.getChildFile (GetParam().name);
    // Checks each case's byte arithmetic before testing the product, e.g. 251 + 4 = 255.
    ASSERT_EQ (GetParam().name.getNumBytesAsUTF8(), GetParam().bytes);

    ASSERT_TRUE (brevane::replaceFileWithText (target, "first"));
    ASSERT_TRUE (brevane::replaceFileWithText (target, "second"));

    EXPECT_EQ (target.loadFileAsString(), "second");
    // Only the target remains, so no other file used by the writes is left behind.
    EXPECT_EQ (namesInFolder(), juce::StringArray (GetParam().name));
}

TEST_P (LongFileName, AFailedWriteLeavesTheFileAndNothingElse)
{
    const auto target = folder.root.getChildFile (GetParam().name);
    ASSERT_TRUE (brevane::replaceFileWithText (target, "kept"));

    {
        // A 4-byte limit lets "kept" stand but cuts off the 21-byte new text; SIGXFSZ is ignored,
        // so the write fails instead of ending the process.
        vessmor::test::ScopedFileSizeLimit limit (4);
        EXPECT_FALSE (brevane::replaceFileWithText (target, "longer than the limit"));
    }

    EXPECT_EQ (target.loadFileAsString(), "kept");
    EXPECT_EQ (namesInFolder(), juce::StringArray (GetParam().name));
}

INSTANTIATE_TEST_SUITE_P (
    Files, LongFileName,
    ::testing::Values (NameCase { "Ascii", juce::String::repeatedString ("a", 230) + ".bvp", 234 },
                       NameCase { "AsciiAtTheLimit", juce::String::repeatedString ("b", 251) + ".bvp", 255 },
                       NameCase { "HiddenAtTheLimit", "." + juce::String::repeatedString ("c", 254), 255 },
                       NameCase { "AccentedAtTheLimit", juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 125) + "x.bvp", 255 }),
    [] (const auto& testCase) { return std::string (testCase.param.label); });

} // namespace
