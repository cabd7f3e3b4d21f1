#pragma once

#include <array>

namespace tesk
{

// How the player's keyboard velocity becomes the strike the piano plays: a few touches from light
// to heavy, or one fixed velocity for every note. A setting of the instance, kept with the
// project; not a host parameter.
enum class VelocityCurve
{
    veryLight,
    light,
    linear,
    heavy,
    veryHeavy,
    fixed
};

struct VelocityCurveShape
{
    VelocityCurve curve;
    const char* stateName;   // how a saved project names it; never changes
    const char* displayName; // what the player reads
    // strike = min(velocity / fullAt, 1) ^ exponent: a light touch reaches the loudest strike
    // before the keyboard's top velocity and lifts the soft end; a heavy one asks for more force
    // throughout and keeps the loudest strike at the top.
    float exponent;
    float fullAt;
};

// clang-format off
inline constexpr std::array<VelocityCurveShape, 6> velocityCurves{{
    {VelocityCurve::veryLight, "very-light", "Very light", 0.5f, 100.0f / 127.0f},
    {VelocityCurve::light,     "light",      "Light",      0.7f, 112.0f / 127.0f},
    {VelocityCurve::linear,    "linear",     "Linear",     1.0f, 1.0f},
    {VelocityCurve::heavy,     "heavy",      "Heavy",      1.5f, 1.0f},
    {VelocityCurve::veryHeavy, "very-heavy", "Very heavy", 2.2f, 1.0f},
    {VelocityCurve::fixed,     "fixed",      "Fixed",      1.0f, 1.0f},
}};
// clang-format on

namespace FixedVelocity
{
constexpr int lowest = 1;
constexpr int highest = 127;
constexpr int standard = 100;
} // namespace FixedVelocity

const VelocityCurveShape& shapeOf(VelocityCurve curve) noexcept;

// The strike for a note-on of `velocity` (0..1, as MIDI's 0..127 / 127). "Linear" gives the
// velocity back untouched; every other curve keeps a played note at least as loud as velocity 1,
// so that no curve turns a note-on into silence. A velocity that is 0 or not a number stays as it
// is: that is a note-off.
float strikeVelocity(VelocityCurve curve, int fixedVelocity, float velocity) noexcept;

} // namespace tesk
