/*
 * Builds the playing-settings overlay: a panel at a fixed rectangle inside a larger component,
 * holding radio buttons for the velocity curve and for polyphony, a fixed-velocity slider, and a
 * graph of the curve showing the last note played. Every control edits a copy of values and passes
 * it to choose, which stores it, reports it through onChange and refreshes all controls with
 * showValues. showSettings and showLastStrike bring in outside changes without reporting them
 * back. A click outside the panel, or Escape, calls onClose.
 */
#include "editor/PlayerSettingsPanel.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "editor/WidgetStyle.h"

namespace tesk
{
namespace
{
const juce::Colour choiceFill{0xff2b2e35};
constexpr int margin = 14;
constexpr int columnGap = 16;
constexpr int buttonHeight = 24;
constexpr int buttonGap = 6;
constexpr int captionHeight = 16;
constexpr int curvesPerRow = 3;
constexpr int graphSize = 108;
constexpr int curveRadioGroup = 1;
constexpr int polyphonyRadioGroup = 2;

void styleCaption(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(makeLabelFont(10.0f));
    label.setColour(juce::Label::textColourId, Palette::textDim);
    label.setJustificationType(juce::Justification::centredLeft);
    label.setBorderSize({});
}

// A played value of 0 means no note yet. Otherwise the text pairs the velocity played with the one
// struck, as in "Last note 100 → 88".
juce::String strikeText(LastStrike strike)
{
    if (strike.played == 0)
        return "Play a note";
    return "Last note " + juce::String(strike.played) + juce::String::fromUTF8(" \u2192 ") + juce::String(strike.struck);
}
} // namespace

ChoiceButton::ChoiceButton(const juce::String& label, int radioGroup) : juce::Button(label)
{
    setTitle(label);
    setClickingTogglesState(true);
    // Buttons that share a group id untick one another, so each group shows a single choice.
    setRadioGroupId(radioGroup, juce::dontSendNotification);
    // A click leaves keyboard focus where it was, but Tab can still reach the button.
    setMouseClickGrabsKeyboardFocus(false);
    setWantsKeyboardFocus(true);
}

void ChoiceButton::paintButton(juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto r = getLocalBounds().toFloat().reduced(0.5f);
    const bool chosen = getToggleState();
    g.setColour(chosen ? Palette::accent.withAlpha(0.22f) : choiceFill.withAlpha(isHighlighted ? 1.0f : 0.75f));
    g.fillRoundedRectangle(r, 5.0f);
    // The outline marks the chosen button at full strength and a hovered, pressed or
    // keyboard-focused one more faintly.
    if (chosen || isHighlighted || isDown || hasKeyboardFocus(false))
    {
        g.setColour(chosen ? Palette::accent : Palette::accent.withAlpha(0.55f));
        g.drawRoundedRectangle(r, 5.0f, 1.0f);
    }
    g.setColour(chosen ? Palette::accentLight : Palette::textBright.withAlpha(0.82f));
    g.setFont(makeFont(12.0f, chosen ? FontStyles::bold : FontStyles::regular));
    g.drawText(getButtonText(), r, juce::Justification::centred, true);
}

void VelocityCurveGraph::show(VelocityCurve newCurve, int newFixedVelocity, LastStrike newLast)
{
    curve = newCurve;
    fixedVelocity = newFixedVelocity;
    last = newLast;
    repaint();
}

void VelocityCurveGraph::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced(4.0f);
    g.setColour(juce::Colour(0xff111215));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);

    g.setColour(Palette::textBright.withAlpha(0.07f));
    for (int quarter = 1; quarter < 4; ++quarter)
    {
        const float along = static_cast<float>(quarter) / 4.0f;
        g.drawHorizontalLine(juce::roundToInt(area.getBottom() - along * area.getHeight()), area.getX(), area.getRight());
        g.drawVerticalLine(juce::roundToInt(area.getX() + along * area.getWidth()), area.getY(), area.getBottom());
    }

    const auto point = [&area](float played, float struck) {
        return juce::Point<float>(area.getX() + played * area.getWidth(), area.getBottom() - struck * area.getHeight());
    };
    juce::Path line;
    constexpr int steps = 127;
    // Samples the curve at the velocities 1 to 127, each as a fraction of 127, and plots the
    // struck value against the played one, with 0 at the bottom left.
    for (int velocity = 1; velocity <= steps; ++velocity)
    {
        const float played = static_cast<float>(velocity) / 127.0f;
        const auto at = point(played, strikeVelocity(curve, fixedVelocity, played));
        if (velocity == 1)
            line.startNewSubPath(at);
        else
            line.lineTo(at);
    }
    g.setColour(Palette::accent);
    g.strokePath(line, juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // last.played and last.struck are on the 0–127 scale. A played value of 0 means no note yet,
    // so no dot is drawn.
    if (last.played > 0)
    {
        const auto at = point(static_cast<float>(last.played) / 127.0f, static_cast<float>(last.struck) / 127.0f);
        g.setColour(Palette::textBright);
        g.fillEllipse(at.x - 3.5f, at.y - 3.5f, 7.0f, 7.0f);
    }
}

juce::Rectangle<int> PlayerSettingsPanel::panelArea()
{
    // The rectangle is in this component's own coordinates. Anything outside it is outside the
    // panel for mouseDown and is left unpainted.
    return {150, 50, 380, 246};
}

PlayerSettingsPanel::PlayerSettingsPanel(const PlayerSettings::Values& initial,
                                         std::function<void(const PlayerSettings::Values&)> changeCallback,
                                         std::function<void()> closeCallback)
    : values(initial), onChange(std::move(changeCallback)), onClose(std::move(closeCallback))
{
    setTitle("Playing settings");
    setFocusContainerType(FocusContainerType::focusContainer);
    // Clicks on the area around the panel reach this component, so mouseDown can close the panel.
    setInterceptsMouseClicks(true, true);

    title.setText("Playing", juce::dontSendNotification);
    title.setFont(makeFont(14.0f, FontStyles::bold));
    title.setColour(juce::Label::textColourId, Palette::textBright);
    title.setBorderSize({});
    styleCaption(curveCaption, "VELOCITY CURVE");
    styleCaption(fixedCaption, "FIXED VELOCITY");
    styleCaption(polyphonyCaption, "POLYPHONY (VOICES)");
    lastNote.setFont(makeFont(11.0f));
    lastNote.setColour(juce::Label::textColourId, Palette::textBright.withAlpha(0.8f));
    lastNote.setJustificationType(juce::Justification::centred);
    lastNote.setBorderSize({});
    lastNote.setText(strikeText(shownStrike), juce::dontSendNotification);
    for (auto* label : {&title, &curveCaption, &fixedCaption, &polyphonyCaption, &lastNote})
        addAndMakeVisible(*label);

    for (size_t i = 0; i < velocityCurves.size(); ++i)
    {
        const auto curve = velocityCurves[i].curve;
        curveButtons[i] = std::make_unique<ChoiceButton>(velocityCurves[i].displayName, curveRadioGroup);
        curveButtons[i]->setDescription("Velocity curve");
        // Each button captures its own curve and changes only that field of a copy, so the other
        // settings pass through unchanged.
        curveButtons[i]->onClick = [this, curve] {
            auto chosen = values;
            chosen.velocityCurve = curve;
            choose(chosen);
        };
        addAndMakeVisible(*curveButtons[i]);
    }

    fixedSlider.setTitle("Fixed velocity");
    fixedSlider.setRange(FixedVelocity::lowest, FixedVelocity::highest, 1.0);
    fixedSlider.setTextBoxStyle(juce::Slider::TextBoxRight, false, 36, 20);
    fixedSlider.setColour(juce::Slider::trackColourId, Palette::accent);
    fixedSlider.setColour(juce::Slider::backgroundColourId, Palette::arcTrack);
    fixedSlider.setColour(juce::Slider::thumbColourId, Palette::textBright);
    fixedSlider.setColour(juce::Slider::textBoxTextColourId, Palette::textBright);
    fixedSlider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    fixedSlider.setMouseClickGrabsKeyboardFocus(false);
    // The slider's step is 1, so its value is always whole and the cast loses nothing.
    fixedSlider.onValueChange = [this] {
        auto chosen = values;
        chosen.fixedVelocity = static_cast<int>(fixedSlider.getValue());
        choose(chosen);
    };
    addAndMakeVisible(fixedSlider);

    graph.setTitle("Velocity curve graph");
    graph.setAccessible(false); // the buttons and the last note's text say what it shows
    addAndMakeVisible(graph);

    for (size_t i = 0; i < polyphonyChoices.size(); ++i)
    {
        const int voices = polyphonyChoices[i];
        polyphonyButtons[i] = std::make_unique<ChoiceButton>(juce::String(voices), polyphonyRadioGroup);
        polyphonyButtons[i]->setTitle(juce::String(voices) + " voices");
        polyphonyButtons[i]->setDescription("Polyphony");
        polyphonyButtons[i]->onClick = [this, voices] {
            auto chosen = values;
            chosen.polyphony = voices;
            choose(chosen);
        };
        addAndMakeVisible(*polyphonyButtons[i]);
    }

    showValues();
}

ChoiceButton& PlayerSettingsPanel::curveButton(VelocityCurve curve)
{
    for (size_t i = 0; i < velocityCurves.size(); ++i)
        if (velocityCurves[i].curve == curve)
            return *curveButtons[i];
    return *curveButtons[2];
}

ChoiceButton& PlayerSettingsPanel::polyphonyButton(int voices)
{
    for (size_t i = 0; i < polyphonyChoices.size(); ++i)
        if (polyphonyChoices[i] == voices)
            return *polyphonyButtons[i];
    return *polyphonyButtons[0];
}

void PlayerSettingsPanel::choose(const PlayerSettings::Values& chosen)
{
    // Equal values stop here, so clicking the already chosen button, or setting the slider to its
    // own value, sends no onChange.
    if (chosen == values)
        return;
    values = chosen;
    if (onChange)
        onChange(values);
    showValues();
}

void PlayerSettingsPanel::showValues()
{
    // Every update uses dontSendNotification, so refreshing the controls never fires their
    // callbacks and re-enters choose.
    for (size_t i = 0; i < velocityCurves.size(); ++i)
        curveButtons[i]->setToggleState(velocityCurves[i].curve == values.velocityCurve, juce::dontSendNotification);
    // A polyphony between the offered ones (from a project, say) lights none.
    for (size_t i = 0; i < polyphonyChoices.size(); ++i)
        polyphonyButtons[i]->setToggleState(polyphonyChoices[i] == values.polyphony, juce::dontSendNotification);
    fixedSlider.setValue(values.fixedVelocity, juce::dontSendNotification);
    // Fixed velocity matters only for the fixed curve, so with any other curve the slider is
    // disabled and dimmed.
    const bool fixed = values.velocityCurve == VelocityCurve::fixed;
    fixedSlider.setEnabled(fixed);
    fixedSlider.setAlpha(fixed ? 1.0f : 0.4f);
    fixedCaption.setAlpha(fixed ? 1.0f : 0.5f);
    graph.show(values.velocityCurve, values.fixedVelocity, shownStrike);
}

// Takes settings that changed elsewhere without calling onChange, so they are not echoed back to
// their source.
void PlayerSettingsPanel::showSettings(const PlayerSettings::Values& current)
{
    if (current == values)
        return;
    values = current;
    showValues();
}

void PlayerSettingsPanel::showLastStrike(LastStrike strike)
{
    // Compares only count and played, so a repeat of the same velocity still counts as new when
    // its count differs.
    if (strike.count == shownStrike.count && strike.played == shownStrike.played)
        return;
    shownStrike = strike;
    lastNote.setText(strikeText(strike), juce::dontSendNotification);
    // Keeps the current curve and only moves the dot.
    graph.show(values.velocityCurve, values.fixedVelocity, strike);
}

void PlayerSettingsPanel::paint(juce::Graphics& g)
{
    const auto area = panelArea().toFloat();
    g.setColour(juce::Colours::black.withAlpha(0.25f));
    // Draws a soft shadow under the panel, 3 px lower and 2 px wider on every side.
    g.fillRoundedRectangle(area.translated(0.0f, 3.0f).expanded(2.0f), 9.0f);
    WidgetStyle::drawPanel(g, area);
}

void PlayerSettingsPanel::resized()
{
    auto area = panelArea().reduced(margin);
    title.setBounds(area.removeFromTop(20));
    area.removeFromTop(8);

    // The polyphony row and its caption are taken from the bottom first, so the space left between
    // them and the title holds the curve block and the graph column.
    auto polyphonyRow = area.removeFromBottom(buttonHeight + 2);
    polyphonyCaption.setBounds(area.removeFromBottom(captionHeight + 4).withTrimmedBottom(4));
    area.removeFromBottom(10);

    // The right column holds the 108 px graph with the last note's text below it, and the curve
    // block gets what remains minus a 16 px gap. For this fixed panel that leaves 228 px, so with
    // three buttons per row each is (228 − 12) / 3 = 72 px wide.
    auto right = area.removeFromRight(graphSize);
    area.removeFromRight(columnGap);
    graph.setBounds(right.removeFromTop(graphSize));
    lastNote.setBounds(right.removeFromTop(20));

    curveCaption.setBounds(area.removeFromTop(captionHeight + 4).withTrimmedBottom(4));
    const int buttonWidth = (area.getWidth() - (curvesPerRow - 1) * buttonGap) / curvesPerRow;
    for (size_t i = 0; i < curveButtons.size(); ++i)
    {
        const int column = static_cast<int>(i) % curvesPerRow, row = static_cast<int>(i) / curvesPerRow;
        curveButtons[i]->setBounds(area.getX() + column * (buttonWidth + buttonGap),
                                   area.getY() + row * (buttonHeight + buttonGap), buttonWidth, buttonHeight);
    }
    // Skips the height of two rows of curve buttons, plus 12 px, before the fixed-velocity
    // caption.
    area.removeFromTop(2 * buttonHeight + buttonGap + 12);
    fixedCaption.setBounds(area.removeFromTop(captionHeight + 2).withTrimmedBottom(2));
    fixedSlider.setBounds(area.removeFromTop(24));

    const int count = static_cast<int>(polyphonyButtons.size());
    // The buttons share the row with 8 px gaps between them. With four buttons, the 352 px row
    // gives (352 − 24) / 4 = 82 px each.
    const int width = (polyphonyRow.getWidth() - (count - 1) * 8) / count;
    for (int i = 0; i < count; ++i)
        polyphonyButtons[static_cast<size_t>(i)]->setBounds(polyphonyRow.getX() + i * (width + 8), polyphonyRow.getY(),
                                                            width, buttonHeight + 2);
}

void PlayerSettingsPanel::mouseDown(const juce::MouseEvent& e)
{
    if (panelArea().contains(e.getPosition()))
        return;
    // Calls a copy of onClose, so the function stays alive even if closing deletes this panel.
    if (const auto close = onClose)
        close();
}

bool PlayerSettingsPanel::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (const auto close = onClose)
            close();
        // Escape is consumed here. Any other key returns false and passes on to the parent
        // components.
        return true;
    }
    return false;
}

} // namespace tesk
