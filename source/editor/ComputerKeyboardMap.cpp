#include "editor/ComputerKeyboardMap.h"

#include <juce_core/juce_core.h>

namespace tesk
{

std::optional<int> noteForKeyCode(int keyCode)
{
    // Shift and Caps Lock do not matter: "A" plays like "a". Codes outside plain characters
    // (function and arrow keys carry high flag bits) never fold onto a letter.
    if (keyCode < 0 || keyCode > 0x7f)
        return std::nullopt;
    const auto lower = juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(keyCode));
    for (const auto& key : computerKeys)
        if (static_cast<juce::juce_wchar>(key.letter) == lower)
            return key.note;
    return std::nullopt;
}

} // namespace tesk
