// The cost of Vessmor (normal and HQ) beside installed peer chorus plug-ins: each through its
// wrapper, all in this one process, 48 kHz stereo blocks of 256 of noise. The instances take
// turns block by block, so a machine whose speed drifts (a shared VM) slows them alike; the
// figures are the median and mean ns per frame over 30 s of audio each.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
struct Entry
{
    juce::String name;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::vector<double> nsPerFrame;
};

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
        return {};

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found[0], rate, blockSize, error);
    if (plugin != nullptr)
        plugin->setPlayConfigDetails (2, 2, rate, blockSize);
    return plugin;
}

void switchOn (juce::AudioPluginInstance& plugin, const juce::String& parameterName)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == parameterName)
            parameter->setValue (1.0f);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String vst3Bundle = argc > 1 ? argv[1] : VESSMOR_VST3_BUNDLE;
    const auto seconds = argc > 2 ? juce::String (argv[2]).getDoubleValue() : 30.0;
    // Another build's bundle, measured in the same turns: the fairest before-and-after here.
    const juce::String otherBundle = argc > 3 ? argv[3] : juce::String();

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    lv2.searchPathsForPlugins (juce::FileSearchPath ("/usr/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2"), false, false);

    std::vector<Entry> entries;
    entries.push_back ({ "Vessmor (VST3)", load (vst3, vst3Bundle), {} });
    entries.push_back ({ "Vessmor HQ (VST3)", load (vst3, vst3Bundle), {} });
    if (entries[1].plugin != nullptr)
        switchOn (*entries[1].plugin, "HQ");

    if (otherBundle.isNotEmpty())
    {
        entries.push_back ({ "Vessmor, other (VST3)", load (vst3, otherBundle), {} });
        entries.push_back ({ "Vessmor HQ, other (VST3)", load (vst3, otherBundle), {} });
        if (entries.back().plugin != nullptr)
            switchOn (*entries.back().plugin, "HQ");
    }

    const std::pair<const char*, const char*> peers[] = {
        { "Calf Multi Chorus (LV2)", "http://calf.sourceforge.net/plugins/MultiChorus" },
        { "GxChorus-Stereo (LV2)", "http://guitarix.sourceforge.net/plugins/gx_chorus_stereo#_chorus_stereo" },
    };
    for (const auto& [name, uri] : peers)
        entries.push_back ({ name, load (lv2, uri), {} });

    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const Entry& e) {
                       if (e.plugin == nullptr)
                           std::printf ("%-26s not installed\n", e.name.toRawUTF8());
                       return e.plugin == nullptr;
                   }),
                   entries.end());

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    for (auto& e : entries)
        e.plugin->prepareToPlay (rate, blockSize);

    juce::MidiBuffer midi;
    const int warmUp = 200;
    const int blocks = (int) (seconds * rate / blockSize);
    for (int b = 0; b < warmUp + blocks; ++b)
    {
        for (auto& e : entries)
        {
            // A fresh copy each time keeps the output from feeding back into the input.
            buffer.makeCopyOf (input, true);
            const auto start = std::chrono::steady_clock::now();
            e.plugin->processBlock (buffer, midi);
            const auto end = std::chrono::steady_clock::now();
            if (b >= warmUp)
                e.nsPerFrame.push_back (std::chrono::duration<double, std::nano> (end - start).count() / blockSize);
        }
    }

    std::printf ("48 kHz, stereo, blocks of 256, %.0f s each, ns per frame\n", seconds);
    for (auto& e : entries)
    {
        auto& v = e.nsPerFrame;
        std::sort (v.begin(), v.end());
        double mean = 0.0;
        for (const auto x : v)
            mean += x;
        mean /= (double) v.size();
        std::printf ("%-26s median %7.1f   mean %7.1f\n", e.name.toRawUTF8(), v[v.size() / 2], mean);
        e.plugin->releaseResources();
    }
    return 0;
}
