// Restores arbitrary bytes as a saved state. Whatever the host hands over, a state that is not
// ours changes nothing, and one that is ours leaves every parameter finite and inside its range.

#include "core/StateBlob.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>

namespace
{
struct Snapshot
{
    std::vector<float> values;
    int presetIndex = 0;

    bool operator==(const Snapshot& other) const
    {
        return presetIndex == other.presetIndex && values.size() == other.values.size()
               && std::memcmp(values.data(), other.values.data(), values.size() * sizeof(float)) == 0;
    }
};

Snapshot takeSnapshot(tesk::TeskPianoProcessor& processor)
{
    Snapshot snapshot;
    for (const auto& parameter : tesk::parameterTable)
        snapshot.values.push_back(processor.apvts.getRawParameterValue(parameter.id)->load());
    snapshot.presetIndex = processor.getCurrentProgram();
    return snapshot;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& processor = tesk::fuzz::sharedProcessor();
    const int length = static_cast<int>(std::min<size_t>(size, 1 << 20));

    const auto xml = tesk::readStateXml(data, length);
    const bool ours = xml != nullptr && xml->hasTagName("TeskPianoParams");

    const auto before = takeSnapshot(processor);
    processor.setStateInformation(data, length);
    const auto after = takeSnapshot(processor);

    if (!ours)
        TESK_FUZZ_CHECK(after == before);

    for (auto* parameter : processor.getParameters())
    {
        const float value = parameter->getValue();
        TESK_FUZZ_CHECK(std::isfinite(value) && value >= 0.0f && value <= 1.0f);
    }
    for (const float plain : after.values)
        TESK_FUZZ_CHECK(std::isfinite(plain));

    // What was restored saves and restores to the same values.
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    const auto again = takeSnapshot(processor);
    if (!(again == after))
        for (size_t i = 0; i < after.values.size(); ++i)
            if (std::memcmp(&again.values[i], &after.values[i], sizeof(float)) != 0)
                std::fprintf(stderr, "%s restored as %.9g, then as %.9g\n", tesk::parameterTable[i].id,
                             static_cast<double>(after.values[i]), static_cast<double>(again.values[i]));
    TESK_FUZZ_CHECK(again == after);
    return 0;
}
