// Reads arbitrary file contents as a user preset. A file that is not a preset of ours gives
// nothing; one that is gives a value for each parameter, once, finite, and a voicing the
// instrument has, whatever the text claims.

#include "core/ParameterTable.h"
#include "core/UserPresetFile.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <set>
#include <unistd.h>

namespace
{
constexpr int voicingCount = 10;

std::vector<juce::String> parameterIds()
{
    std::vector<juce::String> ids;
    for (const auto& row : tesk::parameterTable)
        ids.emplace_back(row.id);
    return ids;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto ids = parameterIds();
    static const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getChildFile("tesk-fuzz-preset-" + juce::String(getpid()) + ".tpreset");
    {
        // Overwritten in place: faster than replaceWithData's temporary file and rename.
        juce::FileOutputStream out(file);
        out.setPosition(0);
        out.truncate();
        out.write(data, size);
    }

    const auto content = tesk::UserPresetFile::read(file, ids, voicingCount);
    if (!content.has_value())
        return 0;

    TESK_FUZZ_CHECK(content->voicing >= 0 && content->voicing < voicingCount);
    TESK_FUZZ_CHECK(content->values.size() == ids.size());
    std::set<juce::String> seen;
    for (const auto& [id, value] : content->values)
    {
        TESK_FUZZ_CHECK(std::find(ids.begin(), ids.end(), id) != ids.end());
        TESK_FUZZ_CHECK(seen.insert(id).second);
        TESK_FUZZ_CHECK(std::isfinite(value));
    }
    return 0;
}
