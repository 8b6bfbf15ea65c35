#pragma once

#include <juce_core/juce_core.h>

namespace brevane
{

// Reads standard JSON (RFC 8259) into a juce::var, with a bound on nesting that the reading
// itself enforces. JUCE's own parser recurses once per level without a limit, so a few hundred
// kilobytes of brackets overflow any thread's stack; and it reads a looser grammar (single
// quotes, any escape), which no separate guard can follow exactly.
class BV_JsonReader
{
public:
    // The value of the whole text (surrounded by nothing but white space), or a failed result
    // saying what is wrong and where. Arrays and objects may nest maxDepth levels deep. Objects
    // become DynamicObjects (a member named "" is skipped, as var cannot hold one), whole
    // numbers an int, else an int64, else a double; other numbers a double (inf past its
    // range). A \u escape that is no character (a lone surrogate, or NUL, which a String cannot
    // hold) reads as U+FFFD.
    static juce::Result parse (const juce::String& text, int maxDepth, juce::var& result);

private:
    BV_JsonReader (const juce::String& text, int maxDepth);

    bool readValue (juce::var&, int depth);
    bool readArray (juce::var&, int depth);
    bool readObject (juce::var&, int depth);
    bool readString (juce::String&);
    bool readUnicodeEscape (juce::juce_wchar&);
    bool readNumber (juce::var&);
    bool readWord (const char* word);
    bool readDigits();
    void skipWhitespace();
    bool fail (const juce::String& what);

    juce::String::CharPointerType position;
    const juce::String::CharPointerType start;
    const int maxDepth;
    juce::String error;
};

} // namespace brevane
