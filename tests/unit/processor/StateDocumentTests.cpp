/*
 * Tests the processor's saved-state document in its two forms: the host blob, which is a four-byte
 * magic, a little-endian length, one line of XML and a zero byte, and the preset file text. They
 * cover number formatting, which attributes each form carries, defaults for missing or non-finite
 * values, locked parameters, and rejection of foreign tags and broken blobs. They also cover
 * restores and preset loads racing on other threads, and whether the built-in programs match the
 * factory preset files. The helpers below build blobs from raw text or from an element, and
 * snapshot all parameter values for comparison.
 */
#include "ProcessorTestUtils.h"
#include "processor/StateDocument.h"
#include "../framework/FrameworkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using namespace brevane;
using namespace vessmor_test;

namespace
{
// The exact text a default processor writes as host state. It is one line with single spaces and
// no line breaks, and the host-only attributes (newCurrentWidth, newCurrentHeight, isHQ, program)
// come after the twelve parameters.
const char* freshInstanceXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Vessmor_Preset presetName=\"\" majorVersion=\"1\" minorVersion=\"0\""
    " revisionVersion=\"0\" HQ=\"0.000000000000000e+00\" Power=\"1.0\" Rate=\"0.5000000000000000\""
    " Depth=\"0.5000000000000000\" Sync=\"0.000000000000000e+00\" Spread=\"0.000000000000000e+00\""
    " Blend=\"0.5000000000000000\" MaxRate=\"0.3333333432674408\" MaxDepth=\"0.3333333432674408\""
    " InputGain=\"0.5000000000000000\" OutputGain=\"0.5000000000000000\" Mix=\"1.0\" newCurrentWidth=\"700\""
    " newCurrentHeight=\"540\" isHQ=\"0.000000000000000e+00\" program=\"0\"/>";

// Builds a blob by hand in the same layout copyXmlToBinary writes, so a test can wrap text that is
// not well-formed XML, which copyXmlToBinary could not produce from an element.
juce::MemoryBlock blobForXmlText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length counts UTF-8 bytes, not characters, and leaves out the zero byte written after
    // the text. This matches the 8 + size + 1 total checked in the byte-exact test.
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Lets a test hand setStateInformation an arbitrary element, including one with only a few
// attributes or with bad values.
juce::MemoryBlock blobForElement (const juce::XmlElement& e)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (e, block);
    return block;
}

// Values in parameter-list order, so two processors, or one processor before and after a call,
// compare with a single EXPECT_EQ.
std::vector<float> valuesOf (const VessmorAudioProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.parameters)
        v.push_back (param->getValue());
    return v;
}
} // namespace

// The cases show the rules. Whole numbers such as 1.0 and 3.0 get a bare ".0". Zero, 1e-6 and 1e7
// go scientific with 15 decimals. Everything else is fixed with 16 significant digits and trailing
// zeros kept, e.g. 0.05 gives "0.05000000000000000". The float 1/3 keeps its float error once
// widened.
TEST (StateDocument, NumberTextMatchesTheClassicSerialisation)
{
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0.000000000000000e+00" },
        { 1.0, "1.0" },
        { 0.5, "0.5000000000000000" },
        { (double) (1.0f / 3.0f), "0.3333333432674408" },
        { 0.05, "0.05000000000000000" },
        { 0.005, "0.005000000000000000" },
        { 0.0005, "0.0005000000000000000" },
        { 0.00005, "0.00005000000000000000" },
        { 0.000001, "1.000000000000000e-06" },
        { 2.5, "2.500000000000000" },
        { 12.25, "12.25000000000000" },
        { 250.5, "250.5000000000000" },
        { -0.25, "-0.2500000000000000" },
        { 3.0, "3.0" },
        { 1.0e7, "1.000000000000000e+07" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (state::formatDouble (value), juce::String (text)) << value;
}

TEST (StateDocument, FreshInstanceHostStateIsByteExact)
{
    VessmorAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);

    const std::string xml (freshInstanceXml);
    // Eight header bytes, then the text, then one terminating zero that the length does not count.
    ASSERT_EQ (block.getSize(), 8 + xml.size() + 1);

    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length is assembled byte by byte as little-endian, so the check does not depend on the
    // test machine's byte order.
    const auto length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16) | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, xml.size());
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes + 8), xml.size()), xml);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
}

TEST (StateDocument, HostStateRoundTripsEveryParameterAndTheWindowSize)
{
    VessmorAudioProcessor source;
    // A fixed seed keeps the random parameter values the same on every run.
    juce::Random random (3);
    for (auto* param : source.parameters)
        param->setValueNotifyingHost (random.nextFloat());
    // The name holds the XML-special characters & < >, so escaping must survive the round trip.
    vessmor_test::nameTheSound (source, "Lush & <wide>");
    source.newCurrentWidth = 1050;
    source.newCurrentHeight = 810;

    juce::MemoryBlock block;
    source.getStateInformation (block);

    VessmorAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (valuesOf (restored), valuesOf (source));
    EXPECT_EQ (restored.getCurrentPresetName(), juce::String ("Lush & <wide>"));
    EXPECT_EQ (restored.newCurrentWidth.load(), 1050);
    EXPECT_EQ (restored.newCurrentHeight.load(), 810);

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // Saving the restored instance gives the same bytes, so a restore changes no value's text and
    // loses no attribute.
    EXPECT_EQ (again, block);
}

TEST (StateDocument, PresetFormHasNoHostOnlyAttributesAndUsesFileTextFormat)
{
    VessmorAudioProcessor p;
    juce::XmlElement e (state::documentTag);
    p.writeStateDocument (e, VessmorAudioProcessor::DocumentForm::presetFile);

    // 16 attributes: presetName, the three version fields and the twelve parameters, with nothing
    // host-only.
    EXPECT_EQ (e.getNumAttributes(), 16);
    for (auto* name : { "newCurrentWidth", "newCurrentHeight", "isHQ" })
        EXPECT_FALSE (e.hasAttribute (name));

    // 15 spaces, the length of "<Vessmor_Preset". Each continuation line is this indent plus one
    // space, and every line ends in CRLF.
    const juce::String indent ("               "); // under the tag name
    const auto expected = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n")
        + "<Vessmor_Preset presetName=\"\" majorVersion=\"1\" minorVersion=\"0\" revisionVersion=\"0\"\r\n"
        + indent + " HQ=\"0.000000000000000e+00\" Power=\"1.0\" Rate=\"0.5000000000000000\"\r\n"
        + indent + " Depth=\"0.5000000000000000\" Sync=\"0.000000000000000e+00\" Spread=\"0.000000000000000e+00\"\r\n"
        + indent + " Blend=\"0.5000000000000000\" MaxRate=\"0.3333333432674408\" MaxDepth=\"0.3333333432674408\"\r\n"
        + indent + " InputGain=\"0.5000000000000000\" OutputGain=\"0.5000000000000000\"\r\n"
        + indent + " Mix=\"1.0\"/>\r\n";
    EXPECT_EQ (state::toPresetFileText (e), expected);
}

TEST (StateDocument, HostOnlyFieldsApplyOnlyRightAfterARestore)
{
    juce::XmlElement e (state::documentTag);
    e.setAttribute ("newCurrentWidth", 900);
    e.setAttribute ("newCurrentHeight", 600);
    e.setAttribute ("isHQ", "1.0");

    {
        SCOPED_TRACE ("host restore applies size and HQ, without notifying");
        // Counts parameter-change callbacks for kHQ only. Zero after the restore shows HQ was set
        // without notifying listeners.
        struct Recorder : juce::AudioProcessorListener
        {
            int hqNotifications = 0;
            void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { hqNotifications += index == kHQ; }
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        } recorder;
        VessmorAudioProcessor p;
        p.addListener (&recorder);
        const auto block = blobForElement (e);
        p.setStateInformation (block.getData(), (int) block.getSize());
        p.removeListener (&recorder);
        EXPECT_EQ (p.newCurrentWidth.load(), 900);
        EXPECT_EQ (p.newCurrentHeight.load(), 600);
        EXPECT_FLOAT_EQ (p.parameters[kHQ]->getValue(), 1.0f);
        EXPECT_EQ (recorder.hqNotifications, 0);
    }
    {
        // An absent isHQ turns HQ off rather than keeping the current value.
        SCOPED_TRACE ("a host state without isHQ turns HQ off");
        VessmorAudioProcessor p;
        p.parameters[kHQ]->setValueNotifyingHost (1.0f);
        juce::XmlElement noHq (state::documentTag);
        const auto block = blobForElement (noHq);
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (p.parameters[kHQ]->getValue(), 0.0f);
    }
    {
        SCOPED_TRACE ("a preset load changes nothing host-only");
        VessmorAudioProcessor p;
        // The same element that set 900 and HQ through a host restore does nothing host-only when
        // applied as a preset: width stays at the default 700 and HQ at 0.
        p.applyStateDocument (e, VessmorAudioProcessor::DocumentForm::presetFile);
        EXPECT_EQ (p.newCurrentWidth.load(), 700);
        EXPECT_FLOAT_EQ (p.parameters[kHQ]->getValue(), 0.0f);
    }
    {
        // Width values of zero, negative, non-numeric or empty are rejected and keep 700, while
        // "480px" reads its leading digits as 480.
        SCOPED_TRACE ("zero, negative and non-numeric sizes leave the stored size");
        for (auto* bad : { "0", "-5", "abc", "" })
        {
            VessmorAudioProcessor p;
            juce::XmlElement badSize (state::documentTag);
            badSize.setAttribute ("newCurrentWidth", bad);
            badSize.setAttribute ("newCurrentHeight", "480px");
            const auto block = blobForElement (badSize);
            p.setStateInformation (block.getData(), (int) block.getSize());
            EXPECT_EQ (p.newCurrentWidth.load(), 700) << bad;
            EXPECT_EQ (p.newCurrentHeight.load(), 480) << "leading digits rule";
        }
    }
}

TEST (StateDocument, MissingAttributesGiveDefaultsAndLockedParametersAreKept)
{
    VessmorAudioProcessor p;
    // Every parameter starts at 0.9, so a value of 0.5 or 1/3 afterwards can only have come from
    // the default, not from the earlier state.
    for (auto* param : p.parameters)
        param->setValueNotifyingHost (0.9f);
    p.parameters[kBlend]->locked = true;

    juce::XmlElement e (state::documentTag);
    e.setAttribute ("Rate", "0.25");
    e.setAttribute ("rate", "0.75");   // names are case-sensitive
    e.setAttribute ("Mix", "garbage"); // non-numeric reads as 0
    e.setAttribute ("HQ", "1.0");      // HQ is never read from the parameter list
    p.applyStateDocument (e, VessmorAudioProcessor::DocumentForm::presetFile);

    // Rate comes from "Rate", not "rate". Depth and MaxRate were absent, so they fall back to
    // their defaults. The locked Blend and HQ, which the preset parameter list never reads, both
    // stay at 0.9.
    EXPECT_FLOAT_EQ (p.parameters[kRate]->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (p.parameters[kDepth]->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (p.parameters[kMaxRate]->getValue(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (p.parameters[kMix]->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (p.parameters[kBlend]->getValue(), 0.9f) << "locked";
    EXPECT_FLOAT_EQ (p.parameters[kHQ]->getValue(), 0.9f);
    EXPECT_EQ (p.getCurrentPresetName(), juce::String());
}

TEST (StateDocument, NonFiniteValuesReadAsAbsent)
{
    VessmorAudioProcessor p;
    juce::XmlElement e (state::documentTag);
    // "1e999" overflows to infinity, so like nan, inf and -inf it counts as absent and its
    // parameter takes the default, even in a host restore.
    e.setAttribute ("Depth", "nan");
    e.setAttribute ("Rate", "inf");
    e.setAttribute ("Mix", "1e999");
    e.setAttribute ("Blend", "-inf");
    e.setAttribute ("isHQ", "nan");
    const auto block = blobForElement (e);
    p.setStateInformation (block.getData(), (int) block.getSize());

    for (auto* param : p.parameters)
        EXPECT_TRUE (std::isfinite (param->getValue())) << param->getParameterID();
    EXPECT_FLOAT_EQ (p.parameters[kDepth]->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (p.parameters[kRate]->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (p.parameters[kMix]->getValue(), 1.0f);
    // An isHQ of nan reads as absent, which for a host state means HQ off.
    EXPECT_FLOAT_EQ (p.parameters[kHQ]->getValue(), 0.0f);
}

TEST (StateDocument, ForeignTagChangesNothing)
{
    VessmorAudioProcessor p;
    p.parameters[kDepth]->setValueNotifyingHost (0.8f);
    juce::XmlElement other ("OtherProduct_Preset");
    other.setAttribute ("Depth", "0.1");
    other.setAttribute ("presetName", "Foreign");
    // Even in host form, a document with another product's tag applies neither values nor its
    // presetName.
    p.applyStateDocument (other, VessmorAudioProcessor::DocumentForm::hostState);
    EXPECT_FLOAT_EQ (p.parameters[kDepth]->getValue(), 0.8f);
    EXPECT_EQ (p.getCurrentPresetName(), juce::String());
}

TEST (StateDocument, BrokenBlobsNeverCrashAndChangeNothing)
{
    VessmorAudioProcessor reference;
    juce::MemoryBlock good;
    reference.getStateInformation (good);

    VessmorAudioProcessor p;
    p.parameters[kDepth]->setValueNotifyingHost (0.123f);
    const auto before = valuesOf (p);

    // An empty state with a null pointer, as some LV2 hosts hand it over.
    p.setStateInformation (nullptr, 0);
    // A null pointer with a non-zero size must be ignored too, not read.
    p.setStateInformation (nullptr, 64);

    // 300 damaged copies of a good blob, 50 of each of six kinds chosen by i % 6. Seed 99 makes
    // the set reproducible.
    std::vector<juce::MemoryBlock> cases;
    juce::Random random (99);
    for (int i = 0; i < 300; ++i)
    {
        juce::MemoryBlock b (good);
        switch (i % 6)
        {
            // Truncated to a random length shorter than the whole blob.
            case 0: b.setSize ((size_t) random.nextInt ((int) good.getSize())); break;            // truncated
            // Eight random bytes overwritten anywhere, the header included.
            case 1: for (int k = 0; k < 8; ++k) static_cast<char*> (b.getData())[random.nextInt ((int) b.getSize())] = (char) random.nextInt (256); break;
            // Replaced entirely by 1 to 2048 random bytes.
            case 2: { b.setSize ((size_t) random.nextInt (2048) + 1); random.fillBitsRandomly (b.getData(), b.getSize()); } break;
            // A random 32-bit length written into the header. A negative nextInt becomes a large
            // unsigned value.
            case 3: { auto* bytes = static_cast<unsigned char*> (b.getData()); const auto big = (juce::uint32) random.nextInt(); std::memcpy (bytes + 4, &big, 4); } break; // length beyond the data
            // A correct header around unterminated XML followed by 0 to 49 stray '<' characters.
            case 4: b = blobForXmlText ("<Vessmor_Preset Depth=\"0.9\"" + juce::String::repeatedString ("<", random.nextInt (50))); break;
            // A header that claims zero bytes of text, with nothing after it.
            case 5: { b.setSize (8); std::memcpy (b.getData(), "VC2!\0\0\0\0", 8); } break;
        }
        cases.push_back (b);
    }

    for (const auto& b : cases)
    {
        // Damage that still leaves a complete document (a flipped digit, say) may apply it.
        const auto xml = state::readHostState (b.getData(), (int) b.getSize());
        // Cases that still decode to a complete document with our tag may legitimately apply, so
        // only the rest are held to changing nothing.
        if (xml != nullptr && xml->hasTagName (state::documentTag))
            continue;
        p.setStateInformation (b.getData(), (int) b.getSize());
        ASSERT_EQ (valuesOf (p), before);
    }
}

// Byte 7 is the most significant length byte. Setting it to 0x10 makes the claimed length at least
// 268,435,456. The reader must cut it to the bytes actually present and still apply Depth 0.25.
TEST (StateDocument, OversizedLengthIsCutToTheDataPresent)
{
    VessmorAudioProcessor source;
    source.parameters[kDepth]->setValueNotifyingHost (0.25f);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    auto* bytes = static_cast<unsigned char*> (block.getData());
    bytes[7] = 0x10; // length now far larger than the blob

    VessmorAudioProcessor p;
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (p.parameters[kDepth]->getValue(), 0.25f);
}

TEST (StateDocument, PresetFilesLoadOnlyWithTheRightTag)
{
    const auto dir = juce::File::createTempFile ("presets");
    dir.createDirectory();

    VessmorAudioProcessor writer;
    writer.parameters[kSpread]->setValueNotifyingHost (0.75f);
    const auto good = dir.getChildFile ("Wide.bvp");
    // Written through createPresetDocument and toPresetFileText, so the name "Wide" travels inside
    // the file, as a real save would store it.
    ASSERT_TRUE (good.replaceWithText (state::toPresetFileText (*writer.createPresetDocument ("Wide"))));

    const auto foreign = dir.getChildFile ("Foreign.bvp");
    foreign.replaceWithText ("<?xml version=\"1.0\"?>\r\n<Other_Preset Spread=\"0.1\"/>");
    const auto broken = dir.getChildFile ("Broken.bvp");
    broken.replaceWithText ("<Vessmor_Preset Spread=\"0.2\"");

    VessmorAudioProcessor p;
    p.parameters[kHQ]->setValueNotifyingHost (1.0f);
    // A foreign tag, unterminated XML, a missing file and a directory must each leave Spread at
    // its default of 0.0.
    for (const auto& f : { foreign, broken, dir.getChildFile ("Missing.bvp"), dir })
    {
        p.loadPresetFile (f.getFullPathName());
        EXPECT_FLOAT_EQ (p.parameters[kSpread]->getValue(), 0.0f) << f.getFileName();
    }

    p.loadPresetFile (good.getFullPathName());
    EXPECT_FLOAT_EQ (p.parameters[kSpread]->getValue(), 0.75f);
    EXPECT_EQ (p.getCurrentPresetName(), juce::String ("Wide"));
    EXPECT_FLOAT_EQ (p.parameters[kHQ]->getValue(), 1.0f) << "a preset never changes HQ";

    dir.deleteRecursively();
}

// One thread restores and saves state 200 times while this thread runs audio blocks. Each block
// starts with a single 0.5 impulse, and every output sample must stay finite throughout.
TEST (StateDocument, RestoreFromAnotherThreadWhileAudioRuns)
{
    auto p = makePreparedProcessor (48000.0, 128);
    juce::MemoryBlock block;
    p->getStateInformation (block);

    std::atomic<bool> stop { false };
    std::thread restorer ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            p->setStateInformation (block.getData(), (int) block.getSize());
            juce::MemoryBlock out;
            p->getStateInformation (out);
        }
        stop = true;
    });

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    while (! stop)
    {
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        p->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
    restorer.join();
}

// Host-form and preset-form documents are written concurrently. Every host blob must keep isHQ and
// newCurrentWidth, and no preset may pick them up.
TEST (StateDocument, HostAndPresetDocumentsOnOtherThreadsNeverMix)
{
    VessmorAudioProcessor p;
    p.parameters[kHQ]->setValueNotifyingHost (1.0f);
    p.newCurrentWidth = 900;

    std::atomic<int> hostStatesWithoutHostFields { 0 }, presetsWithHostFields { 0 };
    std::thread host ([&]
    {
        for (int i = 0; i < 1000; ++i)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto xml = state::readHostState (block.getData(), (int) block.getSize());
            if (xml == nullptr || ! xml->hasAttribute ("isHQ") || ! xml->hasAttribute ("newCurrentWidth"))
                ++hostStatesWithoutHostFields;
        }
    });
    std::thread presets ([&]
    {
        for (int i = 0; i < 1000; ++i)
        {
            juce::XmlElement e (state::documentTag);
            p.writeStateDocument (e, VessmorAudioProcessor::DocumentForm::presetFile);
            if (e.hasAttribute ("isHQ") || e.hasAttribute ("newCurrentWidth"))
                ++presetsWithHostFields;
        }
    });
    host.join();
    presets.join();
    EXPECT_EQ (hostStatesWithoutHostFields, 0);
    EXPECT_EQ (presetsWithHostFields, 0);
}

// Host restores that carry isHQ 1 and width 900 interleave with preset loads. Because preset loads
// never touch those fields, the end state must keep both.
TEST (StateDocument, PresetLoadsRightAfterAHostRestoreKeepHQAndSize)
{
    juce::XmlElement saved (state::documentTag);
    saved.setAttribute ("isHQ", "1.0");
    saved.setAttribute ("newCurrentWidth", 900);
    const auto blob = blobForElement (saved);

    VessmorAudioProcessor writer;
    writer.parameters[kDepth]->setValueNotifyingHost (0.7f);
    juce::XmlElement preset (state::documentTag);
    writer.writeStateDocument (preset, VessmorAudioProcessor::DocumentForm::presetFile);

    VessmorAudioProcessor p;
    std::thread host ([&]
    {
        for (int i = 0; i < 500; ++i)
            p.setStateInformation (blob.getData(), (int) blob.getSize());
    });
    std::thread menu ([&]
    {
        for (int i = 0; i < 500; ++i)
            p.applyStateDocument (preset, VessmorAudioProcessor::DocumentForm::presetFile);
    });
    host.join();
    menu.join();
    EXPECT_FLOAT_EQ (p.parameters[kHQ]->getValue(), 1.0f);
    EXPECT_EQ (p.newCurrentWidth.load(), 900);
}

//==============================================================================
// The built-in bank is the installed factory bank: a program chosen in the host sounds and
// saves exactly as loading its file does, and locked parameters stay.
TEST (FactoryPrograms, AreTheFactoryFilesInOrderAndApplyAsLoadingThem)
{
    // The files are sorted by name, so program i is paired with the i-th file.
    const auto folder = vessmor::test::findSourceTree().getChildFile ("resources/presets/Factory");
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.bvp");
    files.sort();
    ASSERT_EQ (files.size(), 13);

    VessmorAudioProcessor programmed;
    ASSERT_EQ (programmed.getNumPrograms(), files.size());

    for (int i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE (files[i].getFileName());
        EXPECT_EQ (programmed.getProgramName (i), files[i].getFileNameWithoutExtension());

        programmed.setCurrentProgram (i);
        EXPECT_EQ (programmed.getCurrentProgram(), i);
        EXPECT_EQ (programmed.getCurrentPresetName(), files[i].getFileNameWithoutExtension());

        VessmorAudioProcessor loaded;
        loaded.loadPresetFile (files[i].getFullPathName());

        juce::XmlElement a (state::documentTag), b (state::documentTag);
        programmed.writeStateDocument (a, VessmorAudioProcessor::DocumentForm::presetFile);
        loaded.writeStateDocument (b, VessmorAudioProcessor::DocumentForm::presetFile);
        // Passing false to isEquivalentTo requires attributes in the same order as well as with
        // equal values.
        EXPECT_TRUE (a.isEquivalentTo (&b, false)) << a.toString() << b.toString();
    }

    // A program change keeps the locked Depth at 0.123 yet still counts as exactly one program
    // change.
    const auto programsBefore = programmed.programChanges.load();
    programmed.parameters[kDepth]->locked = true;
    programmed.parameters[kDepth]->setValueNotifyingHost (0.123f);
    programmed.setCurrentProgram (3);
    EXPECT_FLOAT_EQ (programmed.parameters[kDepth]->getValue(), 0.123f);
    EXPECT_EQ (programmed.programChanges.load(), programsBefore + 1);

    // 13 is one past the last index and -1 is below the first; both are ignored and program 3
    // stays current.
    programmed.setCurrentProgram (13);
    programmed.setCurrentProgram (-1);
    EXPECT_EQ (programmed.getCurrentProgram(), 3) << "out of range changes nothing";
}
