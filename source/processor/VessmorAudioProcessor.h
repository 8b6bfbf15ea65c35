#pragma once

#include "processor/BV_NewFloatParameter.h"
#include "processor/ParameterTable.h"
#include "processor/LevelMeterSource.h"
#include "dsp/BV_ChorusEngine.h"
#include "framework/BV_Plugin_Settings.h"
#include "framework/BV_PresetTarget.h"
#include "framework/BV_Newsfeed.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <map>
#include <mutex>

class VessmorAudioProcessor : public juce::AudioProcessor,
                              public brevane::BV_PresetTarget
{
public:
    using Parameter = brevane::BV_NewFloatParameter;

    VessmorAudioProcessor();
    ~VessmorAudioProcessor() override;

    //==============================================================================
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    const juce::String getName() const override { return "Vessmor"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    // The programs are the built-in factory bank. Choosing one applies it as the preset menu
    // does (locked parameters stay); hosts call this off the audio thread. The current program
    // is the one last applied, by whatever route, or noProgram after any other sound.
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    // The sound and where it came from. Whatever replaces the sound (a preset file, a factory
    // program, a host state, random values) goes one way: the parameters take its values,
    // locked ones keeping theirs, and the current preset's name, file, program and modified
    // mark change with them.
    //
    // The state document: a host state also carries the window size and HQ; a preset file
    // does not, and loading one leaves them alone. The caller says which form it means.
    enum class DocumentForm { hostState, presetFile };
    void writeStateDocument (juce::XmlElement& element, DocumentForm form) const;
    // A host state, or a preset known by its name alone (no file).
    void applyStateDocument (const juce::XmlElement& element, DocumentForm form);

    // As the preset library's target.
    juce::String getCurrentPresetName() const override;
    juce::String getCurrentPresetFile() const override;
    bool isPresetModified() const override { return presetModified.load(); }
    void loadPresetFile (const juce::String& path) override;
    void randomise (juce::Random& random) override;
    void markPresetModified() override { presetModified = true; }
    std::unique_ptr<juce::XmlElement> createPresetDocument (const juce::String& presetName) const override;
    void presetSaved (const juce::String& path) override;
    void identifyPresetFile (const juce::String& path) override;
    int getPresetListIndex() const override { return (int) currentPresetIndex.load(); }
    void setPresetListIndex (int index) override { currentPresetIndex = (float) index; }

    // The parameters in the engine's terms.
    brevane::BV_EngineControls readControls() const noexcept;
    // Hands the engine the parameters when one changed (audio thread, or prepare).
    void updateEngineParameters();

    // The delay of the running mode: the oversampler's, in whole samples, while HQ runs.
    int getEngineLatency() const noexcept { return engine.getLatencySamples(); }

    //==============================================================================
    Parameter* getParameterByIndex (int index) const noexcept;
    Parameter* getParameterByName (const juce::String& name) const;
    const juce::String& getSyncName (int index) const;

    // Seeds each channel's dither generator with base + channel, for reproducible renders.
    void setDitherSeed (juce::int64 base);

    //==============================================================================
    // The preset library's list index of the current preset.
    std::atomic<float> currentPresetIndex { 0.0f };
    static constexpr int noProgram = -1;
    // Counts programs chosen by the host, so an open window can show each one.
    std::atomic<int> programChanges { 0 };
    std::atomic<bool> notYetPrepared { true };
    std::atomic<int> newCurrentWidth { 700 };
    std::atomic<int> newCurrentHeight { 540 };

    // Host tempo for synced modulation, refreshed from the play head each block (120 without
    // one). While the host plays, a synced sweep is locked to its song position.
    double syncTempoBpm = 120.0;

    std::array<Parameter*, brevane::kNumParameters> parameters {};
    std::map<juce::String, Parameter*> parametersByName;

    std::atomic<bool> spreadChanged { false };
    std::atomic<bool> syncOn { false };
    std::atomic<int> syncIndex { 0 };

    std::atomic<bool> parametersChanged { true };
    // SYNC changed RATE's texts: the message thread tells the host to re-read them.
    std::atomic<bool> parameterInfoChanged { false };
    const juce::uint32 creationTime;

    brevane::BV_ChorusEngine engine;

    brevane::LevelMeterSource inputMeter, outputMeter;

    std::unique_ptr<brevane::BV_Plugin_Settings> settings;

    double getLastSampleRate() const noexcept { return lastSampleRate; }

private:
    // Clears the output channels beyond the input and copies a mono input to the right; false
    // before the first prepare.
    bool takeHostBlock (juce::AudioBuffer<float>& buffer) const noexcept;
    template <typename PieceFunction>
    void forEachPiece (juce::AudioBuffer<float>& buffer, PieceFunction&& processPieceAt);
    void processPiece (juce::AudioBuffer<float>& buffer, bool inputIsSilent, double songPosition);
    void bypassPiece (juce::AudioBuffer<float>& buffer, bool inputIsSilent) noexcept;
    void silenceNonFiniteInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    // Two engine channels for a stereo output, whatever the input.
    int engineChannelCount() const noexcept;
    int engineChannelsFor (const juce::AudioBuffer<float>& buffer) const noexcept;
    // Copies a mono input to the right of a stereo output; returns the channels holding input.
    int spreadMonoInput (juce::AudioBuffer<float>& buffer) const noexcept;
    void refreshTempoFromHost();
    void reportLatencyOfHQSwitch();
    void deliverHostNotifications();

    // Where a sound came from: the preset's name, its file (full path; empty when none is
    // known) and the factory program it is (noProgram for any other sound).
    struct PresetOrigin
    {
        juce::String name, file;
        int program = noProgram;
    };

    // The one way the sound is replaced: every parameter takes the value newValueOf gives it
    // (nothing: it keeps its own; locked ones keep theirs whatever it gives), then the current
    // preset becomes the origin, with the modified mark as given.
    template <typename NewValueOf>
    void replaceSound (NewValueOf&& newValueOf, PresetOrigin origin, bool modified);
    void applyDocument (const juce::XmlElement& element, DocumentForm form, PresetOrigin origin);

    // The factory program a document applies (its name, and every value a load takes from
    // it), else noProgram.
    int programApplying (const juce::XmlElement& element) const;
    int programOfHostState (const juce::XmlElement& element) const;

    juce::StringArray syncNames;

    // The current preset. Presets in different folders share names, and the list's indices
    // move when files come and go: the file tells them apart. Hosts save and restore state on
    // threads of their own.
    mutable juce::SpinLock presetNameLock;
    juce::String currentPresetName, currentPresetFile;
    std::atomic<bool> presetModified { false };
    // Hosts skip a chosen program equal to the current one; with no program current, every
    // choice applies.
    std::atomic<int> currentProgram { 0 };
    // The current program changed: the message thread shows the host which it is.
    std::atomic<bool> programChangePending { false };

    juce::AudioBuffer<float> meterBuffer;     // input-meter copy, allocated at prepare
    int preparedBlockSize = 0;
    double lastSampleRate = 44100.0;

    // Song position (quarter notes) at the start of the host block, or negative when the host
    // is not playing or gives none.
    double blockSongPosition = -1.0;

    // Smoothers jump to their targets at the next block: after a prepare, a restore or an
    // engine restart, where a glide would only replay old settings.
    std::atomic<bool> snapSmoothersPending { true };

    // Hands what the audio thread noticed to the host from the message thread, where
    // announcing it may lock and allocate.
    brevane::BV_DetachableTimer hostNotifier { [this] { deliverHostNotifications(); } };

public:
    // Declared last so that it is destroyed first: its thread stops before anything else goes.
    brevane::BV_NewsfeedProcessor newsfeed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VessmorAudioProcessor)
};
