/*
 * Implements the plug-in's parameter class. The kind, fixed once from the identifier, decides
 * whether a parameter is an On/Off switch, RATE (which shows tempo divisions while SYNC is on),
 * SPREAD, or a plain continuous value. setValue stores each finite value and raises the owning
 * processor's change flags. getText and getValueForText convert between normalised values and the
 * same texts in both directions.
 */
#include "BV_NewFloatParameter.h"

#include <algorithm>
#include "VessmorAudioProcessor.h"
#include "dsp/BV_ControlMapping.h"

#include <cmath>

namespace brevane
{

namespace
{
    bool identifierIs (const juce::String& identifier, const char* text) { return identifier == text; }
}

BV_NewFloatParameter::BV_NewFloatParameter (VessmorAudioProcessor& ownerToUse,
                                            const juce::String& identifier,
                                            const juce::String& parameterName,
                                            juce::NormalisableRange<float> realRange,
                                            const juce::String& unit,
                                            float defaultRealValue)
    : BV_FloatParameterBase (identifier, parameterName, realRange, unit, defaultRealValue),
      owner (&ownerToUse),
      kind (identifierIs (identifier, "HQ")       ? Kind::hq
            : identifierIs (identifier, "POWER")  ? Kind::power
            : identifierIs (identifier, "SYNC")   ? Kind::sync
            : identifierIs (identifier, "RATE")   ? Kind::rate
            : identifierIs (identifier, "SPREAD") ? Kind::spread
                                                  : Kind::continuous)
{
}

void BV_NewFloatParameter::setValue (float newValue)
{
    // Hosts can hand over anything (a VST3 double, an LV2 control port): a value that is not a
    // number never enters, so nothing downstream has to guard against it.
    if (! std::isfinite (newValue))
        return;

    // A relaxed store is enough for the value itself. The release stores of the flags come after
    // it, so a reader that sees a flag with an acquire load also sees this value.
    value.store (newValue, std::memory_order_relaxed);

    if (kind == Kind::sync)
        owner->parameterInfoChanged.store (true, std::memory_order_release); // RATE's texts change
    else if (kind == Kind::spread)
        owner->spreadChanged.store (true, std::memory_order_release);

    owner->parametersChanged.store (true, std::memory_order_release);
}

bool BV_NewFloatParameter::showsDivisions() const noexcept
{
    if (kind != Kind::rate)
        return false;

    const auto* sync = owner->getParameterByIndex (kSync);
    // SYNC is looked up on each call, so RATE's texts follow SYNC without RATE storing anything.
    // If SYNC is missing, plain numbers are shown.
    return sync != nullptr && sync->isSwitchedOn();
}

int BV_NewFloatParameter::getNumSteps() const
{
    // Switches report two steps and count as discrete; every other kind uses the host's default
    // step count.
    return isSwitch() ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool BV_NewFloatParameter::isDiscrete() const
{
    return isSwitch();
}

bool BV_NewFloatParameter::isMetaParameter() const
{
    // SYNC is reported as a meta parameter, because changing it changes RATE's texts, except in
    // the AAX wrapper.
    return kind == Kind::sync && owner->wrapperType != juce::AudioProcessor::wrapperType_AAX;
}

juce::String BV_NewFloatParameter::getText (float normalisedValue, int) const
{
    if (isSwitch())
        return isOnValue (normalisedValue) ? "On" : "Off";

    // The division this value selects, so generic editors and automation lanes read right.
    if (showsDivisions())
        return owner->getSyncName (syncIndexFor (juce::jlimit (0.0f, 1.0f, normalisedValue)));

    // One decimal, halves away from zero; never "-0.0".
    auto real = (double) range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue));
    // std::round gives -0.0 for small negatives such as -0.04. Since -0.0 == 0.0 is true, the
    // assignment replaces it with plain 0.0, which prints as "0.0".
    auto tenths = std::round (real * 10.0);
    if (tenths == 0.0)
        tenths = 0.0;
    // For example, a real value of 2.36 with unit "dB" prints as "2.4 dB".
    return juce::String (tenths / 10.0, 1) + " " + unitLabel;
}

float BV_NewFloatParameter::getValueForText (const juce::String& text) const
{
    if (isSwitch())
    {
        // Only these exact texts are matched. Anything else, such as "1", falls through to the
        // numeric reading below.
        if (text == "On")  return 1.0f;
        if (text == "Off") return 0.0f;
    }

    if (showsDivisions())
    {
        // The middle of the division's stretch of the knob; the last one sits at the end.
        const auto& names = syncDivisionNames();
        const auto wanted = text.trim();
        const auto found = std::find_if (names.begin(), names.end(), [&] (std::string_view name) {
            return wanted == juce::String (name.data(), name.size());
        });
        const auto index = (int) (found - names.begin());
        if (found != names.end())
            return juce::jmin (1.0f, ((float) index + 0.5f) / (float) (numSyncDivisions - 1));
    }

    // getDoubleValue reads the leading number, so "12.5 dB" gives 12.5 and text without a number
    // gives 0. The clamp then pins out-of-range numbers to the range ends.
    auto real = text.getDoubleValue();
    if (! std::isfinite (real))
        real = 0.0;
    return range.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, real));
}

} // namespace brevane
