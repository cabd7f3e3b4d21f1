#include "EditorTestSupport.h"
#include "editor/TeskPianoEditor.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tesk::test
{
namespace
{

void collectSliders(juce::Component& parent, std::vector<juce::Slider*>& sliders)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*>(child))
            sliders.push_back(slider);
        collectSliders(*child, sliders);
    }
}

juce::RangedAudioParameter* parameterNamed(TeskPianoProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName(100) == name)
            return dynamic_cast<juce::RangedAudioParameter*>(parameter);
    return nullptr;
}

// A double-click, or a click with Alt held, returns a dial, knob or fader to its parameter's
// default, whatever a preset or the host put there ("dynamics" to 0.52, not "Original"'s 0.54).
TEST(DoubleClickReset, EverySliderReturnsItsParameterToTheParametersDefault)
{
    TeskPianoProcessor processor;
    TeskPianoEditor editor(processor);
    std::vector<juce::Slider*> sliders;
    collectSliders(editor, sliders);

    // Every parameter with a range of values but the pedal has its slider.
    size_t expectedSliders = 0;
    for (const auto& row : parameterTable)
        if (!row.isSwitch && std::string_view(row.id) != ParamIds::sustain)
            ++expectedSliders;
    ASSERT_EQ(sliders.size(), expectedSliders);

    for (auto* slider : sliders)
    {
        SCOPED_TRACE(slider->getTitle());
        auto* parameter = parameterNamed(processor, slider->getTitle());
        ASSERT_NE(parameter, nullptr);
        const float elsewhere = parameter->getDefaultValue() > 0.5f ? 0.05f : 0.95f;
        const auto centre = slider->getLocalBounds().getCentre().toFloat();

        parameter->setValueNotifyingHost(elsewhere);
        slider->mouseDoubleClick(mouseAt(*slider, centre));
        EXPECT_NEAR(parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << "double-click";

        parameter->setValueNotifyingHost(elsewhere);
        slider->mouseDown(mouseAt(*slider, centre, juce::ModifierKeys::altModifier));
        slider->mouseUp(mouseAt(*slider, centre, juce::ModifierKeys::altModifier));
        EXPECT_NEAR(parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << "Alt-click";
    }
}

} // namespace
} // namespace tesk::test
