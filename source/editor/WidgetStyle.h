#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesk
{

// Angles are radians clockwise from 12 o'clock (Path::addCentredArc); every arc opens at 6 o'clock.
struct ArcFamily
{
    float start;
    float sweep;

    float angleAt(double proportion) const { return start + static_cast<float>(proportion) * sweep; }
    float end() const { return start + sweep; }
};

namespace Arcs
{
constexpr float pi = juce::MathConstants<float>::pi;
inline constexpr ArcFamily macro{1.22f * pi, 1.56f * pi};       // wing and big dial
inline constexpr ArcFamily lower{1.2f * pi, 1.6f * pi};         // lower knobs
inline constexpr ArcFamily miniPointer{1.25f * pi, 1.5f * pi};  // header knob pointer
} // namespace Arcs

namespace WidgetStyle
{
// Below this proportion a value arc would be a speck at the start of the track.
constexpr double minimumArcProportion = 0.005;
// A tick exactly under the value should light even when p falls a hair short of it.
constexpr double tickTolerance = 0.01;

bool shouldDrawValueArc(double proportion);
bool isTickLit(double tickPosition, double proportion);

// "12%": the value times 100, rounded half to even, as a whole number.
juce::String percentText(double value);

// Where the slider's value sits along its range, 0..1, skew included.
double proportionOf(const juce::Slider& slider);

juce::Point<float> pointOnCircle(juce::Point<float> centre, float radius, float angle);

// Arcs, icon curves and the chevron share one stroke: curved joints, rounded caps.
void strokeRounded(juce::Graphics& g, const juce::Path& path, float width);
void strokeArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width);
void drawCaption(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);
// The dark panel with a thin accent edge that the preset list and the window's prompts open in.
void drawPanel(juce::Graphics& g, juce::Rectangle<float> area);

// A double-click or Alt-click returns a slider to its parameter's default: the parameter's
// attachment sets that up, so the widgets carry no reset value of their own.
struct SliderSettings
{
    int dragPixels; // a drag of this many pixels covers the whole range; 0 keeps the default
    bool wheel;
};
void applySliderSettings(juce::Slider& slider, const SliderSettings& settings);

// A focused dial or fader moves by a hundredth of its travel per arrow key (a thousandth with
// Shift): the parameters' own steps are far finer than a key press should be.
bool moveByArrowKey(juce::Slider& slider, const juce::KeyPress& key);
} // namespace WidgetStyle

// A slider that remembers whether the mouse is over it; dials, knobs and faders draw themselves
// "active" from this flag.
class HoverSlider : public juce::Slider
{
public:
    HoverSlider(SliderStyle style, const WidgetStyle::SliderSettings& settings);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override { return WidgetStyle::moveByArrowKey(*this, key); }

    bool isHovered() const { return hovered; }
    // Hovered, or pressed and being dragged.
    bool isActive() const { return hovered || isMouseButtonDown(false); }
    bool isDragging() const { return isMouseButtonDown(false); }
    double proportion() const { return WidgetStyle::proportionOf(*this); }

private:
    bool hovered = false;
};

} // namespace tesk
