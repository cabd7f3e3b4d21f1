#pragma once

#include "core/FactoryPresets.h"
#include "core/ParameterIds.h"
#include "core/SustainText.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace tesk
{

// Where a parameter's value goes in a record: a number in the parameter's own units, a switch
// (on from 0.5 up), or nowhere.
template <typename Record>
struct FieldOf
{
    constexpr FieldOf() = default;
    constexpr FieldOf(float Record::*numberField) : number(numberField) {}
    constexpr FieldOf(bool Record::*switchField) : onOff(switchField) {}

    constexpr bool exists() const { return number != nullptr || onOff != nullptr; }

    void write(Record& record, float plainValue) const noexcept
    {
        if (number != nullptr)
            record.*number = plainValue;
        else if (onOff != nullptr)
            record.*onOff = plainValue >= 0.5f;
    }

    // A switch reads as 1 or 0, the values its parameter holds.
    float read(const Record& record) const noexcept
    {
        if (number != nullptr)
            return record.*number;
        return onOff != nullptr && record.*onOff ? 1.0f : 0.0f;
    }

    float Record::*number = nullptr;
    bool Record::*onOff = nullptr;
};

struct ParameterRange
{
    float start, end, interval, skew;
};

inline constexpr ParameterRange unitLevel{0.0f, 1.0f, 0.001f, 1.0f};
inline constexpr ParameterRange onOffRange{0.0f, 1.0f, 1.0f, 1.0f}; // what the framework gives a switch

// Everything about one host parameter, and where its value travels.
struct ParameterRow
{
    const char* id;
    const char* name;
    bool isSwitch;
    ParameterRange range;
    float defaultValue; // in the parameter's own units; a switch's is 1 or 0
    // Where the block's snapshot for the engine takes the value. The sustain pedal has no place
    // there: the audio callback turns its moves into pedal events.
    FieldOf<EngineParams> snapshotField;
    // The factory presets' value, for the parameters they set. A preset's value may differ from
    // the parameter's default: "Original" plays dynamics 0.54 over a default of 0.52.
    FieldOf<FactoryPreset> presetColumn;
    const char* label = "";
    juce::String (*valueToText)(float value) = nullptr; // none: the framework's plain number
    float (*textToValue)(const juce::String& text) = nullptr;
};

// The host parameters, in the order the host lists them. VST3 parameter numbers are made from the
// IDs and saved states and presets name parameters by ID: an ID never changes, and new rows go at
// the end so that the host's list keeps its order.
// clang-format off
inline constexpr std::array<ParameterRow, 17> parameterTable{{
    // id                   name                  switch range                         default snapshot                    preset column
    {ParamIds::sustain,     "Sustain Pedal",      false, unitLevel,                    0.0f,   {},                         {},                          "CC64", sustainValueToText, sustainTextToValue},
    {ParamIds::expression,  "Expression",         false, unitLevel,                    0.92f,  &EngineParams::expression,  &FactoryPreset::expression},
    {ParamIds::dynamics,    "Dynamics / Felt",    false, unitLevel,                    0.52f,  &EngineParams::dynamics,    &FactoryPreset::dynamics},
    {ParamIds::character,   "Intimate Character", false, unitLevel,                    0.56f,  &EngineParams::character,   &FactoryPreset::character},
    {ParamIds::ribbon,      "Ribbon Mic",         false, unitLevel,                    0.82f,  &EngineParams::ribbon,      &FactoryPreset::ribbon},
    {ParamIds::ribbonOn,    "Ribbon Enable",      true,  onOffRange,                   1.0f,   &EngineParams::ribbonOn,    &FactoryPreset::ribbonOn},
    {ParamIds::close,       "Close Mic",          false, unitLevel,                    0.64f,  &EngineParams::close,       &FactoryPreset::close},
    {ParamIds::closeOn,     "Close Enable",       true,  onOffRange,                   1.0f,   &EngineParams::closeOn,     &FactoryPreset::closeOn},
    {ParamIds::ambience,    "Ambience Mic",       false, unitLevel,                    0.46f,  &EngineParams::ambience,    &FactoryPreset::ambience},
    {ParamIds::ambienceOn,  "Ambience Enable",    true,  onOffRange,                   1.0f,   &EngineParams::ambienceOn,  &FactoryPreset::ambienceOn},
    {ParamIds::reverb,      "Reverb",             false, unitLevel,                    0.46f,  &EngineParams::reverb,      &FactoryPreset::reverb},
    {ParamIds::tightness,   "Tightness",          false, unitLevel,                    0.52f,  &EngineParams::tightness,   &FactoryPreset::tightness},
    {ParamIds::hammers,     "Hammers",            false, unitLevel,                    0.38f,  &EngineParams::hammers,     &FactoryPreset::hammers},
    {ParamIds::pedal,       "Pedal Resonance",    false, unitLevel,                    0.44f,  &EngineParams::pedal,       &FactoryPreset::pedal},
    {ParamIds::tune,        "Tune",               false, {-12.0f, 12.0f, 0.01f, 1.0f}, 0.0f,   &EngineParams::tune,        {}},
    {ParamIds::pan,         "Pan",                false, {-1.0f, 1.0f, 0.01f, 1.0f},   0.0f,   &EngineParams::pan,         {}},
    // A skew of 2 gives the loud end of the range more of the travel: 0 dB sits at (60/66)^2.
    {ParamIds::vol,         "Master Volume",      false, {-60.0f, 6.0f, 0.1f, 2.0f},   0.0f,   &EngineParams::volumeDb,    {}},
}};
// clang-format on

using ParameterIndex = size_t;

// A parameter's row in the table. Meant for constants, where an unknown ID fails to compile.
constexpr ParameterIndex parameterIndex(std::string_view id)
{
    for (ParameterIndex i = 0; i < parameterTable.size(); ++i)
        if (std::string_view(parameterTable[i].id) == id)
            return i;
    throw std::invalid_argument("no such parameter");
}

} // namespace tesk
