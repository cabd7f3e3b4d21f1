#pragma once

#include <algorithm>
#include <cmath>

namespace tesk
{

struct PanGains
{
    float left = 0.0f;
    float right = 0.0f;
};

// Equal-power pan: -3 dB on each side at the centre. pan is limited to -1..1.
inline PanGains equalPowerPan(float pan) noexcept
{
    const float p = std::clamp(pan, -1.0f, 1.0f);
    return { std::sqrt((1.0f - p) * 0.5f), std::sqrt((1.0f + p) * 0.5f) };
}

} // namespace tesk
