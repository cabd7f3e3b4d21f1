#pragma once

#include <array>
#include <optional>

namespace tesk
{

// Fifteen letters of the computer keyboard play the notes from middle C upwards, laid out like a
// piano: the home row for white keys, the row above for black keys.
struct ComputerKey
{
    char letter;
    int note;
};

inline constexpr std::array<ComputerKey, 15> computerKeys{{{'a', 60},
                                                           {'w', 61},
                                                           {'s', 62},
                                                           {'e', 63},
                                                           {'d', 64},
                                                           {'f', 65},
                                                           {'t', 66},
                                                           {'g', 67},
                                                           {'y', 68},
                                                           {'h', 69},
                                                           {'u', 70},
                                                           {'j', 71},
                                                           {'k', 72},
                                                           {'o', 73},
                                                           {'l', 74}}};

inline constexpr float computerKeyVelocity = 0.78f;

// The note a key code plays, after folding it to lower case; nothing for any other key.
std::optional<int> noteForKeyCode(int keyCode);

} // namespace tesk
