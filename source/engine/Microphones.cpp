/*
 * Reads one microphone's level and switch from the engine parameters; an id outside the three
 * listed gets level 0, switched off.
 */
#include "engine/Microphones.h"

namespace tesk
{

MicSetting micSettingFor(const EngineParams& params, MicId mic) noexcept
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
