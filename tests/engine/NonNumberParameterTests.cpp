#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

namespace tesk
{
namespace
{

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

void collectNumbers(float& member, std::vector<float*>& numbers)
{
    numbers.push_back(&member);
}

void collectNumbers(bool&, std::vector<float*>&) {}

template <typename Record>
auto collectNumbers(Record& record, std::vector<float*>& numbers) -> decltype(membersOf(record), void())
{
    std::apply([&numbers](auto&... member) { (collectNumbers(member, numbers), ...); }, membersOf(record));
}

// Every number a snapshot carries, the voicing's included. The walk goes through membersOf, which
// does not compile without a new member, so these tests reach every member the engine is handed.
std::vector<float*> numbersOf(EngineParams& params)
{
    std::vector<float*> numbers;
    collectNumbers(params, numbers);
    return numbers;
}

bool isVolume(EngineParams& params, size_t number)
{
    return numbersOf(params)[number] == &params.volumeDb;
}

TEST(NonNumberParameters, EveryNumberTakesItsOriginalSettingAndNothingElseChanges)
{
    EngineParams original;
    const auto count = numbersOf(original).size();
    for (size_t number = 0; number < count; ++number)
    {
        SCOPED_TRACE(testing::Message() << "number " << number);
        EngineParams params;
        *numbersOf(params)[number] = notANumber;
        auto safe = withNumbersOnly(params);

        const auto before = numbersOf(original);
        const auto after = numbersOf(safe);
        for (size_t other = 0; other < count; ++other)
        {
            if (other == number && isVolume(safe, number))
                EXPECT_TRUE(std::isnan(*after[other])) << "the volume keeps its NaN, which is silence";
            else
                EXPECT_FLOAT_EQ(*after[other], *before[other]) << "at number " << other;
        }
    }
}

// A host can put NaN into any parameter; the engine must keep sounding sensibly, not go silent for
// ever behind a NaN in its filters and reverb.
TEST(NonNumberParameters, EachNumberFallsBackAndTheOutputStaysFinite)
{
    EngineParams defaults;
    const auto count = numbersOf(defaults).size();
    for (size_t number = 0; number < count; ++number)
    {
        EngineParams params;
        if (isVolume(params, number))
            continue;
        *numbersOf(params)[number] = notANumber;

        auto engine = test::makeEngine();
        engine->noteOn(60, 0.8f);
        const auto out = test::render(*engine, 9600, params);
        EXPECT_TRUE(test::allFinite(out.left.data(), out.left.size())
                    && test::allFinite(out.right.data(), out.right.size()))
            << "number " << number;
        EXPECT_GT(test::peak(out.left, 4800), 1.0e-3f) << "number " << number << " still sounds";
    }
}

TEST(NonNumberParameters, VolumeThatIsNotANumberIsSilence)
{
    auto engine = test::makeEngine();
    EngineParams params;
    params.volumeDb = notANumber;
    engine->noteOn(60, 0.8f);
    const auto out = test::render(*engine, 4800, params);
    EXPECT_EQ(test::peak(out.left), 0.0f);
    EXPECT_EQ(test::peak(out.right), 0.0f);
}

TEST(NonNumberParameters, VelocityThatIsNotANumberStartsNothing)
{
    auto engine = test::makeEngine();
    engine->noteOn(60, notANumber);
    EXPECT_EQ(test::countActive(*engine), 0);
}

} // namespace
} // namespace tesk
