// How touch changes the sound: C2, C4 and C6 struck at every velocity from 1 to 127 through the
// plug-in as a host drives it (offline, "Original", ambience, reverb and hammers off). For each
// strike the level (RMS dB) and the spectral centroid of its first 300 ms; a summary per note of
// how loudness and brightness rise, and a plot.
//
//   build/benchmarks/velocity_sweep [SET-FOLDER] [PLOT.png]     (no folder: the synthetic piano)

#include "core/TeskPianoProcessor.h"
#include "support/MagnitudeSpectrum.h"
#include "support/ScratchDataFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// Both the rate the processor is prepared at and the rate used to turn spectrum bins into hertz,
// so the two must agree.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// 0.3 × 48000; at 512 frames a block the strike loop runs 29 blocks (28 × 512 = 14336 falls 64
// short) and keeps only the first 14400 frames.
constexpr int windowSamples = 14400; // 300 ms
// Larger than the 14400-frame window, giving bins 48000 / 16384 ≈ 2.93 Hz apart.
constexpr size_t spectrumSize = 16384;
// Index n into notes also picks the sweep, colour and name in the arrays below, so their orders
// must match.
constexpr std::array<int, 3> notes{36, 60, 84}; // C2, C4, C6

// One strike's measurements; each note's sweep holds 127 of them, velocity v at index v − 1.
struct Strike
{
    double levelDb = 0.0;
    double centroidHz = 0.0;
};

// Finds the parameter by ID with a linear search and sets it from a plain value through its own
// range; an ID that matches nothing changes nothing and reports nothing.
void setParameter(juce::AudioProcessor& processor, const juce::String& id, float plainValue)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter); ranged != nullptr && ranged->getParameterID() == id)
            ranged->setValueNotifyingHost(ranged->convertTo0to1(plainValue));
}

// The first 300 ms after the strike, left and right summed, from a freshly prepared instance.
std::vector<double> strike(juce::AudioProcessor& processor, int note, int velocity)
{
    // Re-preparing before every strike stops the previous velocity's note from still sounding
    // inside this window.
    processor.releaseResources();
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    std::vector<double> mono;
    for (int done = 0; done < windowSamples; done += blockSize)
    {
        juce::MidiBuffer midi;
        // The note-on goes only into the first block at offset 0, so the strike begins at the
        // window's first frame.
        if (done == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(velocity)), 0);
        // The processor gets a silent buffer each block rather than what it wrote the block
        // before.
        buffer.clear();
        processor.processBlock(buffer, midi);
        // The size check trims the last block: of block 29 only 64 frames are kept.
        for (int i = 0; i < blockSize && int(mono.size()) < windowSamples; ++i)
            mono.push_back(0.5 * (double(buffer.getSample(0, i)) + double(buffer.getSample(1, i))));
    }
    return mono;
}

// Level is the mean square in dB; the 1e-20 floor makes a silent window read −200 dB instead of
// taking the log of zero; a full-scale sine gives 10·log10(0.5) ≈ −3.0 dB.
Strike measure(const std::vector<double>& x)
{
    double sum = 0.0;
    for (const double v : x)
        sum += v * v;
    Strike result;
    result.levelDb = 10.0 * std::log10(std::max(sum / double(x.size()), 1e-20));

    // A Hann window, then the power-weighted mean frequency from 20 Hz up.
    std::vector<double> windowed(x.size());
    // Divides by the window length rather than length − 1, so the last frame is not weighted
    // exactly zero.
    for (size_t i = 0; i < x.size(); ++i)
        windowed[i] = x[i] * (0.5 - 0.5 * std::cos(juce::MathConstants<double>::twoPi * double(i) / double(x.size())));
    const auto magnitude = tesk::test::magnitudeSpectrum(windowed, spectrumSize);
    const double binHz = sampleRate / double(spectrumSize);
    double weighted = 0.0, power = 0.0;
    // The first bin is size_t(20 / 2.93) = 6, about 17.6 Hz, so DC and the lowest bins do not drag
    // the centroid down.
    for (size_t bin = size_t(20.0 / binHz); bin < magnitude.size(); ++bin)
    {
        const double p = magnitude[bin] * magnitude[bin];
        weighted += p * double(bin) * binHz;
        power += p;
    }
    // A window with no power above the start bin reports 0 Hz.
    result.centroidHz = power > 0.0 ? weighted / power : 0.0;
    return result;
}

// Twelve per doubling: 500 Hz to 2000 Hz is 24 semitones, and a fall gives a negative count.
double semitones(double from, double to)
{
    return 12.0 * std::log2(to / from);
}

void plot(const std::array<std::vector<Strike>, notes.size()>& sweeps, const juce::String& setName, const juce::File& file)
{
    constexpr int width = 1000, height = 640, margin = 60;
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    const std::array<juce::Colour, notes.size()> colours{juce::Colour(0xff1f5fa8), juce::Colour(0xffc0392b),
                                                          juce::Colour(0xff2e8b57)};
    const std::array<const char*, notes.size()> names{"C2", "C4", "C6"};

    // Two panels: level in dB (relative to velocity 127) and centroid in semitones (relative to
    // velocity 1), each against velocity.
    const auto panel = [&](int top, int panelHeight, const juce::String& title, double low, double high, auto valueOf)
    {
        // The panel spans the width less a margin on each side; its top edge comes from the
        // caller.
        const juce::Rectangle<float> area(float(margin), float(top), float(width - 2 * margin), float(panelHeight));
        g.setColour(juce::Colours::black);
        g.drawRect(area);
        g.setFont(15.0f);
        g.drawText(title, area.withHeight(22.0f).translated(0.0f, -24.0f), juce::Justification::centredLeft);
        g.setFont(12.0f);
        // Grid lines at every multiple of 5 inside the range: the level panel (−60 to 2) gets −60
        // … 0, the centroid panel (−2 to 20) gets 0 … 20.
        for (double tick = std::ceil(low / 5.0) * 5.0; tick <= high; tick += 5.0)
        {
            // Maps low to the panel's bottom and high to its top.
            const float y = area.getBottom() - float((tick - low) / (high - low)) * area.getHeight();
            g.setColour(juce::Colours::lightgrey);
            g.drawHorizontalLine(int(y), area.getX(), area.getRight());
            g.setColour(juce::Colours::black);
            g.drawText(juce::String(int(tick)), juce::Rectangle<float>(0.0f, y - 8.0f, float(margin - 6), 16.0f),
                       juce::Justification::centredRight);
        }
        // Labels velocities 16, 32, … 112; velocity 1 sits at the left edge and 127 at the right.
        for (int velocity = 16; velocity <= 127; velocity += 16)
        {
            const float x = area.getX() + float(velocity - 1) / 126.0f * area.getWidth();
            g.drawText(juce::String(velocity), juce::Rectangle<float>(x - 20.0f, area.getBottom() + 2.0f, 40.0f, 16.0f),
                       juce::Justification::centred);
        }
        for (size_t n = 0; n < notes.size(); ++n)
        {
            juce::Path line;
            for (int velocity = 1; velocity <= 127; ++velocity)
            {
                // Values outside the range are drawn along the panel's edge rather than outside
                // it.
                const double value = std::clamp(valueOf(n, velocity), low, high);
                const juce::Point<float> point(area.getX() + float(velocity - 1) / 126.0f * area.getWidth(),
                                               area.getBottom() - float((value - low) / (high - low)) * area.getHeight());
                if (velocity == 1)
                    line.startNewSubPath(point);
                else
                    line.lineTo(point);
            }
            g.setColour(colours[n]);
            g.strokePath(line, juce::PathStrokeType(2.0f));
            g.drawText(names[n], juce::Rectangle<float>(area.getRight() - 50.0f, area.getY() + 6.0f + 16.0f * float(n), 44.0f, 16.0f),
                       juce::Justification::centredRight);
        }
    };
    // (640 − 180) / 2 = 230: the panels occupy 60–290 and 350–580, leaving 60 pixels below.
    const int panelHeight = (height - 3 * margin) / 2;
    // Each point is its level minus velocity 127's (index 126), so every curve ends at 0 dB.
    panel(margin, panelHeight, "Level of the first 300 ms, dB (velocity 127 = 0)   " + setName, -60.0, 2.0,
          [&](size_t n, int v) { return sweeps[n][size_t(v - 1)].levelDb - sweeps[n][126].levelDb; });
    // Each point is measured from velocity 1's centroid (index 0), so every curve starts at 0.
    panel(2 * margin + panelHeight, panelHeight, "Spectral centroid of the first 300 ms, semitones above velocity 1",
          -2.0, 20.0,
          [&](size_t n, int v) { return semitones(sweeps[n][0].centroidHz, sweeps[n][size_t(v - 1)].centroidHz); });

    // JUCE's FileOutputStream writes at the end of an existing file, so an earlier plot is deleted
    // first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // The scratch folders are deleted at the end of main.
    const auto scratch = tesk::test::useScratchDataFolders("tesk-velocity-sweep-");
    // The set's folder name, or "synthetic" when no folder is given.
    const juce::String setName = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]).getFileName()
                                          : juce::String("synthetic");
    if (argc > 1)
    {
        // Links the given set into Samples under XDG_DATA_HOME, replacing any link already there,
        // so it is used without copying; with no folder nothing is linked.
        const auto samples = juce::File(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}))
                                 .getChildFile("Sabrune Audio/Tesk Piano/Samples");
        samples.getParentDirectory().createDirectory();
        juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]).createSymbolicLink(samples, true);
    }

    std::array<std::vector<Strike>, notes.size()> sweeps;
    {
        tesk::TeskPianoProcessor processor;
        processor.setCurrentProgram(0); // "Original"
        setParameter(processor, "ambience_on", 0.0f);
        setParameter(processor, "reverb", 0.0f);
        setParameter(processor, "hammers", 0.0f);
        // Renders as an offline host bounce would.
        processor.setNonRealtime(true);
        // 3 notes × 127 velocities = 381 strikes, each on a freshly prepared processor.
        for (size_t n = 0; n < notes.size(); ++n)
            for (int velocity = 1; velocity <= 127; ++velocity)
                sweeps[n].push_back(measure(strike(processor, notes[n], velocity)));
    }

    std::printf("set: %s (\"Original\", ambience, reverb and hammers off; first 300 ms)\n", setName.toRawUTF8());
    std::printf("velocity  C2 dB   C2 Hz   C4 dB   C4 Hz   C6 dB   C6 Hz\n");
    // Steps 1, 16, 32, … 112 (eight rows); the next value, 128, is past the end.
    for (int velocity = 1; velocity <= 127; velocity += (velocity == 1 ? 15 : 16))
    {
        std::printf("%8d", velocity);
        for (const auto& sweep : sweeps)
            std::printf(" %6.1f %7.0f", sweep[size_t(velocity - 1)].levelDb, sweep[size_t(velocity - 1)].centroidHz);
        std::printf("\n");
    }
    for (size_t n = 0; n < notes.size(); ++n)
    {
        const auto& s = sweeps[n];
        // All three start at 0, so a sweep that never rises reports a largest rise of 0 rather
        // than a negative step.
        double largestStep = 0.0, largestDrop = 0.0, largestFall = 0.0;
        for (size_t v = 1; v < s.size(); ++v)
        {
            const double step = s[v].levelDb - s[v - 1].levelDb;
            largestStep = std::max(largestStep, step);
            largestDrop = std::max(largestDrop, -step);
            // The largest drop in centroid between neighbouring velocities, in semitones.
            largestFall = std::max(largestFall, -semitones(s[v - 1].centroidHz, s[v].centroidHz));
        }
        // s[62] is velocity 63, the middle column of the centroid report.
        std::printf("note %d: level %.1f dB from velocity 1 to 127, largest rise %.2f dB, largest drop %.2f dB; "
                    "centroid %.0f -> %.0f -> %.0f Hz (1, 63, 127): %+.1f semitones, largest fall %.2f semitones\n",
                    notes[n], s.back().levelDb - s.front().levelDb, largestStep, largestDrop, s.front().centroidHz,
                    s[62].centroidHz, s.back().centroidHz, semitones(s.front().centroidHz, s.back().centroidHz),
                    largestFall);
    }

    // The plot is written only when a second argument names the file.
    if (argc > 2)
        plot(sweeps, setName, juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    scratch.deleteRecursively();
    return 0;
}
