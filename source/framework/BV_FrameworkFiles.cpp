#include "BV_FrameworkFiles.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <random>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace brevane
{

juce::File getSharedDocumentsRoot()
{
   #if JUCE_MAC
    return juce::File ("/Users/Shared");
   #elif JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
   #else
    // The base-directory convention says a relative value is invalid and must be ignored.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (dataHome.startsWithChar ('/'))
        return juce::File (dataHome);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
   #endif
}

juce::File fileFromPath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

#if ! JUCE_WINDOWS
namespace
{
    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto n = ::write (fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= (size_t) n;
        }
        return true;
    }

    // Only has to differ between writers; O_EXCL makes sure it does.
    juce::String randomSuffix()
    {
        std::random_device device;
        return juce::String::toHexString ((juce::int64) (((juce::uint64) device() << 32) | device()));
    }

    // A new file of our own next to the target, or -1.
    int createTemporarySibling (const juce::File& target, FileAccess access, juce::File& temporary)
    {
        // JUCE creates files 0644 too; owner-only files are never readable by others, not even
        // between the write and the rename.
        const mode_t mode = access == FileAccess::ownerOnly ? 0600 : 0644;

        for (int attempt = 0; attempt < 8; ++attempt)
        {
            // Hidden and without the target's extension, so a folder scan never lists it mid-write;
            // short whatever the target's name, which may already be as long as a name can be.
            temporary = target.getSiblingFile ("." + randomSuffix() + ".tmp");

            const auto fd = ::open (temporary.getFullPathName().toRawUTF8(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }

        return -1;
    }

    // So that the rename, not only the data, survives a crash; the file is in place either way.
    void syncFolder (const juce::File& folder)
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
    }
}
#endif

bool replaceFileWithText (const juce::File& target, const juce::String& text, [[maybe_unused]] FileAccess access)
{
    if (target == juce::File() || target.isDirectory())
        return false;

   #if JUCE_WINDOWS
    const auto temporary = target.getParentDirectory().getNonexistentChildFile (".vessmor", ".tmp", false);
    const auto numBytes = text.getNumBytesAsUTF8();

    bool written = false;
    {
        juce::FileOutputStream out (temporary);
        written = out.openedOk() && out.write (text.toRawUTF8(), numBytes);
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    // JUCE's stream ignores short writes (disk full, quota), so the length is checked here;
    // replaceFileIn renames over the target in one step.
    if (written && temporary.getSize() == (juce::int64) numBytes && temporary.replaceFileIn (target))
        return true;

    temporary.deleteFile();
    return false;
   #else
    juce::File temporary;
    const auto fd = createTemporarySibling (target, access, temporary);
    if (fd < 0)
        return false;

    // On the disk before the rename: after a crash the target holds the old text or the new.
    bool written = writeAll (fd, text.toRawUTF8(), text.getNumBytesAsUTF8()) && ::fsync (fd) == 0;
    written = ::close (fd) == 0 && written;

    if (written && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
    {
        syncFolder (target.getParentDirectory());
        return true;
    }

    ::unlink (temporary.getFullPathName().toRawUTF8());
    return false;
   #endif
}

bool writeXmlFile (const juce::XmlElement& element, const juce::File& target, FileAccess access)
{
    return replaceFileWithText (target, element.toString (juce::XmlElement::TextFormat()), access);
}

OwnerOnlyResult makeOwnerOnly ([[maybe_unused]] const juce::File& file)
{
   #if JUCE_WINDOWS
    return OwnerOnlyResult::wasOwnerOnly;
   #else
    // Through a descriptor, so the mode checked is the mode changed.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return OwnerOnlyResult::failed;

    struct stat info {};
    auto result = OwnerOnlyResult::failed;

    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
    {
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
            result = OwnerOnlyResult::wasOwnerOnly;
        else if (::fchmod (fd, info.st_mode & 07777 & ~(mode_t) (S_IRWXG | S_IRWXO)) == 0)
            result = OwnerOnlyResult::tightened;
    }

    ::close (fd);
    return result;
   #endif
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    // JUCE's parser accepts a document cut off inside its root tag, and carries on past some
    // errors; damaged text must not be half read, so both count as not XML.
    if (! text.trimEnd().endsWithChar ('>'))
        return nullptr;

    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    return document.getLastParseError().isEmpty() ? std::move (root) : nullptr;
}

int readLeadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    juce::int64 result = 0;
    while (p.isDigit())
    {
        result = juce::jmin<juce::int64> (result * 10 + (*p - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);
        ++p;
    }

    if (negative)
        result = -result;
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), result);
}

std::optional<juce::String> readFileText (const juce::File& file, size_t maxBytes)
{
   #if JUCE_WINDOWS
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maxBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    juce::MemoryOutputStream text;
    if (! in.openedOk() || text.writeFromInputStream (in, (juce::int64) maxBytes + 1) > (juce::int64) maxBytes)
        return std::nullopt;

    return text.toString();
   #else
    const auto path = file.getFullPathName();
    struct stat info {};

    // Looked at before opening as well: opening a device can have effects of its own.
    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || (juce::uint64) info.st_size > maxBytes)
        return std::nullopt;

    // Should a FIFO have taken the file's place since, opening it does not wait for a writer.
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;

    std::optional<juce::String> result;

    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
    {
        // The size may have grown since the stat: the cap holds for what is read.
        juce::MemoryOutputStream text;
        char buffer[8192];
        ssize_t n = 0;

        while (text.getDataSize() <= maxBytes)
        {
            n = ::read (fd, buffer, sizeof (buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text.write (buffer, (size_t) n);
        }

        // Same decoding as File::loadFileAsString.
        if (n == 0 && text.getDataSize() <= maxBytes)
            result = text.toString();
    }

    ::close (fd);
    return result;
   #endif
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, size_t maxBytes)
{
    const auto text = readFileText (file, maxBytes);
    return text.has_value() ? parseXmlText (*text) : nullptr;
}

} // namespace brevane
