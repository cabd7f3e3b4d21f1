/*
 * Replaces values that are not numbers with their defaults and compares two parameter snapshots.
 * Both walk the reference tuples from membersOf, pairing member i of one record with member i of
 * another through fold expressions over an index sequence. The nested EngineVoicing is handled by
 * its own overload, which walks its members in the same way.
 */
#include "engine/EngineParams.h"

#include "common/ExactlyEqual.h"

#include <cmath>
#include <utility>

namespace tesk
{

namespace
{
void replaceNaN(float& value, float fallback) noexcept
{
    if (std::isnan(value))
        value = fallback;
}

void replaceNaN(bool&, bool) noexcept {} // a switch always holds a value

// Declared ahead so the templates below find it for the nested voicing. Ordinary lookup from a
// template body sees only what is declared before it, and argument-dependent lookup searches tesk,
// not this unnamed namespace.
void replaceNaN(EngineVoicing& voicing, const EngineVoicing& fallback) noexcept;

template <typename Members, typename Fallbacks, size_t... member>
void replaceEachNaN(Members members, Fallbacks fallbacks, std::index_sequence<member...>) noexcept
{
    (replaceNaN(std::get<member>(members), std::get<member>(fallbacks)), ...);
}

template <typename Record>
void replaceNaNs(Record& record, const Record& fallback) noexcept
{
    // The tuple holds references, so replacements write straight into the record.
    auto members = membersOf(record);
    replaceEachNaN(members, membersOf(fallback),
                   std::make_index_sequence<std::tuple_size_v<decltype(members)>>());
}

void replaceNaN(EngineVoicing& voicing, const EngineVoicing& fallback) noexcept
{
    replaceNaNs(voicing, fallback);
}

bool same(float a, float b) noexcept
{
    return exactlyEqual(a, b);
}

bool same(bool a, bool b) noexcept
{
    return a == b;
}

bool same(const EngineVoicing& a, const EngineVoicing& b) noexcept;

template <typename Record, size_t... member>
bool allSame(const Record& a, const Record& b, std::index_sequence<member...>) noexcept
{
    const auto membersA = membersOf(a);
    const auto membersB = membersOf(b);
    // The && fold stops at the first member that differs.
    return (same(std::get<member>(membersA), std::get<member>(membersB)) && ...);
}

template <typename Record> bool allSame(const Record& a, const Record& b) noexcept
{
    return allSame(a, b, std::make_index_sequence<std::tuple_size_v<decltype(membersOf(a))>>());
}

bool same(const EngineVoicing& a, const EngineVoicing& b) noexcept
{
    return allSame(a, b);
}
} // namespace

EngineParams withNumbersOnly(const EngineParams& params) noexcept
{
    // Built once, from the defaults, which are the "Original" settings.
    static const EngineParams original;
    EngineParams safe = params;
    replaceNaNs(safe, original);
    // Set after the replacement so a NaN volume is left as it came.
    safe.volumeDb = params.volumeDb; // a volume that is not a number already plays as silence
    return safe;
}

bool sameSettings(const EngineParams& a, const EngineParams& b) noexcept
{
    return allSame(a, b);
}

} // namespace tesk
