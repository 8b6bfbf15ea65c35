/*
 * Checks the file modes the settings store leaves on disk. Every file it writes must end up 0600,
 * and so must the copy it puts aside when a file is damaged. A found file that holds the newsfeed
 * credential and has group or other bits is narrowed to owner-only at the next start, logged once,
 * and its text is left unchanged. Each test gets its own ScopedUsualUmask, temporary folder,
 * settings record and log capture. The found-file cases reuse that fixture through a parameter
 * table.
 */
#include "FrameworkTestSupport.h"
#include "framework/BV_Plugin_Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using brevane::BV_Plugin_Settings;
using vessmor::test::ScopedLogCapture;
using vessmor::test::TemporaryFolder;
using vessmor::test::writeText;

namespace
{

// Masks with 07777 so that only the permission, setuid, setgid and sticky bits are compared, not
// the file-type bits. A failed stat gives 0, so a missing file fails the expectation instead of
// matching anything.
mode_t permissionsOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class SettingsFileMode : public ::testing::Test
{
protected:
    juce::File settingsFile() const { return folder / "Brevane/Settings/Vessmor.bvs"; }

    // A current settings file of this product, which a start reads without rewriting it.
    juce::File writeSettings (const juce::File& file, const juce::String& extraAttributes, mode_t mode) const
    {
        // The chmod after writing sets the exact starting mode of each case. chmod ignores the
        // umask, so 0644 stays 0644 whatever mode the write itself created.
        writeText (file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BVPLG_1473829056_Plugin_Settings "
                         "pluginName=\"Vessmor\" settingsVersion=\"3\" " + extraAttributes + "/>\r\n");
        ::chmod (file.getFullPathName().toRawUTF8(), mode);
        return file;
    }

    vessmor::test::ScopedUsualUmask umask;
    TemporaryFolder folder;
    // Built from folder.root, so it must stay declared after folder, because members are
    // constructed in declaration order.
    BV_Plugin_Settings settings { folder.root };
    ScopedLogCapture log;
};

TEST_F (SettingsFileMode, EverySettingsFileIsWrittenForItsOwnerOnly)
{
    settings.initialise();
    EXPECT_EQ (permissionsOf (settingsFile()), 0600u);

    // Saved into another settings folder: that file and the copy in the default folder.
    const auto elsewhere = folder / "elsewhere";
    elsewhere.createDirectory();
    settings.settingsPath = elsewhere.getFullPathName() + "/";
    ASSERT_TRUE (settings.save (BV_Plugin_Settings::settingsPathField));
    EXPECT_EQ (permissionsOf (elsewhere.getChildFile ("Vessmor.bvs")), 0600u);
    EXPECT_EQ (permissionsOf (settingsFile()), 0600u);
}

TEST_F (SettingsFileMode, ADamagedFileIsPutAsideForItsOwnerOnly)
{
    // The unclosed tag makes this a damaged file of this product. It carries the credential, so
    // the copy put aside must be owner-only too, although the original was 0644.
    writeText (settingsFile(), "<BVPLG_1473829056_Plugin_Settings pluginName=\"Vessmor\" newsfeedCredential=\"user:secret\"");
    ::chmod (settingsFile().getFullPathName().toRawUTF8(), 0644);

    settings.initialise();

    EXPECT_EQ (permissionsOf (settingsFile().getSiblingFile ("Vessmor.bvs.damaged")), 0600u);
    EXPECT_EQ (permissionsOf (settingsFile()), 0600u);
}

//==============================================================================
// A file found on disk: one holding the credential is closed to other users at the next start,
// and the log says so; the rest is left as it is.
struct FoundFileCase
{
    const char* label;
    mode_t before;
    bool holdsCredential;
    mode_t after;
};

class SettingsFoundFile : public SettingsFileMode, public ::testing::WithParamInterface<FoundFileCase> {};

TEST_P (SettingsFoundFile, HoldingTheCredentialIsClosedToOtherUsers)
{
    const auto& c = GetParam();
    const auto file = writeSettings (settingsFile(), c.holdsCredential ? "newsfeedCredential=\"user:secret\"" : "", c.before);
    const auto text = file.loadFileAsString();

    settings.initialise();

    EXPECT_EQ (permissionsOf (file), c.after);
    // Only the mode may change: the text read before initialise must come back unchanged, so
    // closing the file is not a rewrite.
    EXPECT_EQ (file.loadFileAsString(), text);

    // Expects exactly one log line naming the file, the credential and owner-only access when the
    // mode changed, and none otherwise. Every captured line is printed if this fails.
    const auto told = log.linesWith ({ file.getFullPathName(), "credential", "owner only" });
    EXPECT_EQ (told.size(), c.before != c.after ? 1 : 0) << log.getLines().joinIntoString ("\n");

    // Said once: the next start finds it closed.
    BV_Plugin_Settings next { folder.root };
    // The capture still holds the first start's lines, so an equal count means this second start
    // logged nothing more about the credential.
    next.initialise();
    EXPECT_EQ (log.linesWith ({ file.getFullPathName(), "credential" }).size(), told.size());
}

// 0400 has no group or other bits and is left as it is. Group or other bits are cleared whether
// they read or write, as 0602 shows. A file without the credential keeps 0644.
INSTANTIATE_TEST_SUITE_P (Settings, SettingsFoundFile,
                          ::testing::Values (FoundFileCase { "WorldReadable", 0644, true, 0600 },
                                             FoundFileCase { "GroupReadable", 0640, true, 0600 },
                                             FoundFileCase { "OthersMayWrite", 0602, true, 0600 },
                                             FoundFileCase { "OwnerReadOnly", 0400, true, 0400 },
                                             FoundFileCase { "AlreadyOwnerOnly", 0600, true, 0600 },
                                             FoundFileCase { "WithoutCredential", 0644, false, 0644 }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST_F (SettingsFileMode, TheFileInAMovedSettingsFolderIsClosedToo)
{
    const auto moved = folder / "elsewhere/Vessmor.bvs";
    // The default file below only points settingsPath at the moved folder, while the width and the
    // credential live in the moved file. Reading 1234 shows the moved file was read, and its mode
    // shows it was the one closed.
    writeSettings (moved, "newsfeedCredential=\"user:secret\" savedWidth=\"1234\"", 0644);
    writeSettings (settingsFile(), "settingsPath=\"" + moved.getParentDirectory().getFullPathName() + "/\"", 0644);

    settings.initialise();

    EXPECT_EQ (settings.savedWidth, 1234);
    EXPECT_EQ (permissionsOf (moved), 0600u);
    EXPECT_EQ (log.linesWith ({ moved.getFullPathName(), "owner only" }).size(), 1);
}

} // namespace
