#include "DemoPerformance.h"

#include <array>
#include <vector>

namespace tesk::demo
{

namespace
{
constexpr int ticksPerBeat = 480;
constexpr int beatsPerBar = 4;
constexpr double beatsPerMinute = 76.0;
constexpr int channel = 1;
constexpr int sustainController = 64;
constexpr int pedalDown = 127;
constexpr int pedalUp = 0;
// The pedal goes down a little after the new chord's bass (so the old harmony is not caught) and
// comes up a little before the next bar.
constexpr double pedalDownDelayBeats = 0.12;
constexpr double pedalUpLeadBeats = 0.08;

struct Harmony
{
    int bass;                 // held for the bar
    std::array<int, 3> tones; // broken in eighths above the bass
};

struct MelodyNote
{
    double startBeat; // within the bar
    double beats;
    int note;
    int velocity;
};

// C, Am, F, G, C/E, F, Dm7, G7 and home to C.
const std::array<Harmony, 9> harmonies{{
    {36, {55, 60, 64}},
    {45, {57, 60, 64}},
    {41, {57, 60, 65}},
    {43, {55, 59, 62}},
    {40, {55, 60, 64}},
    {41, {57, 60, 65}},
    {38, {57, 60, 65}},
    {43, {53, 59, 62}},
    {36, {55, 60, 64}},
}};

const std::array<std::vector<MelodyNote>, 9> melody{{
    {{0.0, 2.0, 76, 84}, {2.0, 1.0, 74, 72}, {3.0, 1.0, 72, 70}},
    {{0.0, 1.0, 76, 78}, {1.0, 2.0, 81, 92}, {3.0, 1.0, 79, 74}},
    {{0.0, 1.5, 77, 86}, {1.5, 0.5, 76, 66}, {2.0, 1.0, 74, 70}, {3.0, 1.0, 72, 68}},
    {{0.0, 3.0, 74, 80}, {3.0, 1.0, 67, 62}},
    {{0.0, 2.0, 76, 82}, {2.0, 1.0, 79, 86}, {3.0, 1.0, 76, 72}},
    {{0.0, 1.5, 81, 96}, {1.5, 0.5, 79, 74}, {2.0, 1.0, 77, 76}, {3.0, 1.0, 69, 64}},
    {{0.0, 1.0, 77, 80}, {1.0, 1.0, 76, 74}, {2.0, 1.0, 74, 72}, {3.0, 1.0, 77, 78}},
    {{0.0, 2.0, 74, 76}, {2.0, 1.0, 71, 66}, {3.0, 1.0, 74, 72}},
    {{0.0, 4.0, 72, 80}},
}};

// The eighth-note order in which the chord tones are broken: up, down, up, down.
constexpr std::array<int, 7> brokenChordOrder{0, 1, 2, 1, 0, 1, 2};
constexpr int bassVelocity = 68;
constexpr int brokenChordVelocity = 50;
constexpr int velocityLift = 6; // the top of each broken chord speaks a little more

double toTicks(double beats)
{
    return beats * ticksPerBeat;
}

void addNote(juce::MidiMessageSequence& track, double startBeat, double beats, int note, int velocity)
{
    track.addEvent(juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity)), toTicks(startBeat));
    track.addEvent(juce::MidiMessage::noteOff(channel, note), toTicks(startBeat + beats));
}

void addPedal(juce::MidiMessageSequence& track, double beat, int value)
{
    track.addEvent(juce::MidiMessage::controllerEvent(channel, sustainController, value), toTicks(beat));
}
} // namespace

juce::MidiFile makeDemoPerformance()
{
    juce::MidiMessageSequence tempoTrack;
    tempoTrack.addEvent(juce::MidiMessage::tempoMetaEvent(juce::roundToInt(60.0e6 / beatsPerMinute)), 0.0);
    tempoTrack.addEvent(juce::MidiMessage::timeSignatureMetaEvent(beatsPerBar, 4), 0.0);

    juce::MidiMessageSequence piano;
    const auto lastBar = static_cast<int>(harmonies.size()) - 1;
    for (int bar = 0; bar <= lastBar; ++bar)
    {
        const double barStart = bar * beatsPerBar;
        const auto& harmony = harmonies[static_cast<size_t>(bar)];

        if (bar == lastBar)
        {
            // The last chord is struck together and rings under the pedal.
            addNote(piano, barStart, beatsPerBar, harmony.bass, bassVelocity);
            for (const auto tone : harmony.tones)
                addNote(piano, barStart, beatsPerBar, tone, brokenChordVelocity + velocityLift);
        }
        else
        {
            addNote(piano, barStart, beatsPerBar, harmony.bass, bassVelocity);
            for (size_t eighth = 0; eighth < brokenChordOrder.size(); ++eighth)
            {
                const auto toneIndex = brokenChordOrder[eighth];
                addNote(piano, barStart + 0.5 * static_cast<double>(eighth + 1), 0.5,
                        harmony.tones[static_cast<size_t>(toneIndex)],
                        brokenChordVelocity + (toneIndex == 2 ? velocityLift : 0));
            }
        }

        for (const auto& note : melody[static_cast<size_t>(bar)])
            addNote(piano, barStart + note.startBeat, note.beats, note.note, note.velocity);

        addPedal(piano, barStart + pedalDownDelayBeats, pedalDown);
        addPedal(piano, barStart + beatsPerBar - pedalUpLeadBeats, pedalUp);
    }
    piano.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerBeat);
    file.addTrack(tempoTrack);
    file.addTrack(piano);
    return file;
}

} // namespace tesk::demo
