#include "BV_FrameworkFiles.h"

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

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // Hidden and without the target's extension, so a folder scan never lists it mid-write.
    const auto temporary = target.getParentDirectory()
                               .getNonexistentChildFile ("." + target.getFileName() + ".tmp", {}, false);

    const auto bytes = text.toUTF8();
    const auto numBytes = bytes.sizeInBytes() - 1;

    bool written = false;
    {
        juce::FileOutputStream out (temporary);
        if (out.openedOk())
        {
            written = out.write (bytes.getAddress(), numBytes);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    // JUCE's stream ignores short writes (disk full, quota), so the length is checked here.
    written = written && temporary.getSize() == (juce::int64) numBytes;

    // replaceFileIn renames over the target in one step; moveFileTo would delete it first.
    if (written && temporary.replaceFileIn (target))
        return true;

    temporary.deleteFile();
    return false;
}

bool writeXmlFile (const juce::XmlElement& element, const juce::File& target)
{
    return replaceFileWithText (target, element.toString (juce::XmlElement::TextFormat()));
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

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    return file.existsAsFile() ? parseXmlText (file.loadFileAsString()) : nullptr;
}

} // namespace brevane
