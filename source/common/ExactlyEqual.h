#pragma once

#include <juce_core/juce_core.h>

namespace tesk
{

// A floating-point comparison that is meant to be exact: a value compared with one it was copied
// from, a control resting at an end stop, a sentinel such as 0 for "off". Writing it this way keeps
// -Wfloat-equal (in JUCE 8's recommended warnings) useful for the comparisons that are mistakes.
#if JUCE_MAJOR_VERSION >= 8
using juce::exactlyEqual;
#else
// JUCE 7 has no juce::exactlyEqual; this is the same function.
template <typename Type>
constexpr bool exactlyEqual(Type a, Type b)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wfloat-equal")
    return a == b;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
#endif

} // namespace tesk
