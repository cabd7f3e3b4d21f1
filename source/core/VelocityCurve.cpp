/*
 * Turns a note-on velocity into a strike through the chosen row of velocityCurves. A curve with no
 * row falls back to the linear row.
 */
#include "core/VelocityCurve.h"

#include <algorithm>
#include <cmath>

namespace tesk
{

const VelocityCurveShape& shapeOf(VelocityCurve curve) noexcept
{
    for (const auto& shape : velocityCurves)
        if (shape.curve == curve)
            return shape;
    return velocityCurves[2];
}

float strikeVelocity(VelocityCurve curve, int fixedVelocity, float velocity) noexcept
{
    if (curve == VelocityCurve::linear || !(velocity > 0.0f))
        return velocity;

    constexpr float softestNote = 1.0f / 127.0f;
    if (curve == VelocityCurve::fixed)
        return static_cast<float>(std::clamp(fixedVelocity, FixedVelocity::lowest, FixedVelocity::highest)) / 127.0f;

    const auto& shape = shapeOf(curve);
    // Example, very light (fullAt 100/127, exponent 0.5) at velocity 64/127: reach is 0.64 and the
    // strike is 0.8. At 100/127 and above, reach is capped at 1.
    const float reach = std::min(velocity / shape.fullAt, 1.0f);
    return std::max(std::pow(reach, shape.exponent), softestNote);
}

} // namespace tesk
