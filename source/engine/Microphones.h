#pragma once

#include "engine/EngineParams.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace tesk
{

// The simulated microphones, in the order their signals are summed into the mix.
enum class MicId
{
    ribbon,
    close,
    ambience
};

constexpr std::array allMics{MicId::ribbon, MicId::close, MicId::ambience};
constexpr size_t numMics = allMics.size();

constexpr size_t indexOf(MicId mic) noexcept
{
    return static_cast<size_t>(mic);
}

namespace detail
{
constexpr bool listsEveryMicInOrder() noexcept
{
    for (size_t i = 0; i < numMics; ++i)
        if (indexOf(allMics[i]) != i)
            return false;
    return true;
}
} // namespace detail
static_assert(detail::listsEveryMicInOrder(), "allMics lists the mics in the order of MicId");

namespace detail
{
template <typename Body, size_t... index>
constexpr void forEachMicIn(Body& body, std::index_sequence<index...>)
{
    (body(std::integral_constant<MicId, allMics[index]>{}), ...);
}
} // namespace detail

// Calls body once per mic in the order of MicId, with the id as a compile-time constant
// (std::integral_constant), so that code chosen by mic costs nothing per sample.
template <typename Body> constexpr void forEachMic(Body&& body)
{
    detail::forEachMicIn(body, std::make_index_sequence<numMics>{});
}

// One value for each microphone, indexed by its id.
template <typename Value> struct PerMic
{
    std::array<Value, numMics> values{};

    constexpr Value& operator[](MicId mic) noexcept { return values[indexOf(mic)]; }
    constexpr const Value& operator[](MicId mic) const noexcept { return values[indexOf(mic)]; }
};

// A microphone's fader and switch as the block's parameters set them.
struct MicSetting
{
    float level = 0.0f;
    bool on = false;
};

// Where each microphone's level and switch live in the block's parameters.
constexpr MicSetting micSettingFor(const EngineParams& params, MicId mic) noexcept
{
    switch (mic)
    {
    case MicId::ribbon:
        return {params.ribbon, params.ribbonOn};
    case MicId::close:
        return {params.close, params.closeOn};
    case MicId::ambience:
        return {params.ambience, params.ambienceOn};
    }
    return {};
}

} // namespace tesk
