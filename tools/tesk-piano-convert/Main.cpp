// tesk-piano-convert: turns the Salamander Grand Piano recordings into the instrument's sample
// files. scripts/get-piano.sh fetches the recordings and runs it.
//
//   tesk-piano-convert convert --recordings DIR --layers LIST --note-gain-db G --release-gain-db G --into DIR
//       LIST: the recorded layers to install, softest first, e.g. "7,12" or "1-16". Prints each
//       file's name as it is written.
//   tesk-piano-convert measure-layers --recordings DIR
//   tesk-piano-convert measure-sound --file FILE [--from S] [--to S]
//       (length, peak, RMS, rumble under 20 Hz, DC offset, of the whole file or a stretch of it)
//   tesk-piano-convert check --set DIR [--layers N]  (exit 1 and one line per fault when incomplete)

#include "core/ConversionError.h"
#include "core/LayerLevels.h"
#include "core/PianoSetCheck.h"
#include "core/PianoSetConversion.h"
#include "core/Recording.h"
#include "core/SetLayout.h"
#include "core/SoundMeasure.h"

#include <cstdio>
#include <iostream>
#include <map>

namespace
{
using tesk::convert::ConversionError;
using tesk::convert::recordedLayers;

// Pairs "--name value" after the command word at index 0, so "convert --into out --layers 7" gives
// {into: out, layers: 7}. A repeated option keeps its last value. A word without "--", or an
// option with no value after it, throws.
std::map<juce::String, juce::String> readOptions(const juce::StringArray& arguments)
{
    std::map<juce::String, juce::String> options;
    for (int i = 1; i < arguments.size(); i += 2)
    {
        if (!arguments[i].startsWith("--") || i + 1 >= arguments.size())
            throw ConversionError(("expected --option value, got \"" + arguments[i] + "\"").toStdString());
        options[arguments[i].substring(2)] = arguments[i + 1];
    }
    return options;
}

// Throws a ConversionError naming the option when it was not given.
juce::String required(const std::map<juce::String, juce::String>& options, const juce::String& name)
{
    const auto found = options.find(name);
    if (found == options.end())
        throw ConversionError(("missing --" + name).toStdString());
    return found->second;
}

// A relative path is taken from the working directory; an absolute one is used as it is.
juce::File folderOption(const std::map<juce::String, juce::String>& options, const juce::String& name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(required(options, name));
}

// Only plain digits pass, so "7a" or "-3" are rejected even though getIntValue would read a number
// from them; the value must lie from 1 to recordedLayers.
int layerNumber(const juce::String& text, const juce::String& option)
{
    const int layer = text.getIntValue();
    if (text.isEmpty() || !text.containsOnly("0123456789") || layer < 1 || layer > recordedLayers)
        throw ConversionError(
            ("--" + option + ": \"" + text + "\" is not a layer from 1 to 16").toStdString());
    return layer;
}

// "7,12" or "1-16" or a mix: the layers in the order given.
std::vector<int> layerListOption(const std::map<juce::String, juce::String>& options,
                                 const juce::String& name)
{
    std::vector<int> layers;
    // Each comma-separated item is one layer or a "first-last" range: "3-5,9" gives 3, 4, 5, 9.
    // Duplicates are kept, and both ends of a range go through layerNumber.
    for (const auto& item : juce::StringArray::fromTokens(required(options, name), ",", ""))
    {
        const int first = layerNumber(item.upToFirstOccurrenceOf("-", false, false).trim(), name);
        const int last = item.contains("-")
                             ? layerNumber(item.fromFirstOccurrenceOf("-", false, false).trim(), name)
                             : first;
        for (int layer = first; layer <= last; ++layer)
            layers.push_back(layer);
    }
    return layers;
}

// Accepts only signs, points and digits with at least one digit, so "-6.5" gives -6.5 while "6dB"
// or "1e2" are rejected.
float decibelOption(const std::map<juce::String, juce::String>& options, const juce::String& name)
{
    const auto text = required(options, name);
    if (!text.containsOnly("+-.0123456789") || !text.containsAnyOf("0123456789"))
        throw ConversionError(("--" + name + " must be a number of decibels").toStdString());
    return text.getFloatValue();
}

// Every option is read and checked before convertPianoSet runs, so a missing or malformed one
// stops the tool before any file is written.
void convert(const std::map<juce::String, juce::String>& options)
{
    tesk::convert::ConversionSettings settings;
    settings.recordings = folderOption(options, "recordings");
    settings.layers = layerListOption(options, "layers");
    settings.noteGainDb = decibelOption(options, "note-gain-db");
    settings.releaseGainDb = decibelOption(options, "release-gain-db");
    settings.into = folderOption(options, "into");
    tesk::convert::convertPianoSet(settings,
                                   [](const juce::String& written) { std::cout << written << std::endl; });
}

void measureLayers(const std::map<juce::String, juce::String>& options)
{
    std::cout << "layer  peak_dBFS  first_second_rms_dBFS  brightness_Hz  loudest_end_dB_below_peak\n";
    const auto print = [](const char* name, const tesk::convert::LayerLevel& level)
    {
        // The widths match the header's columns. The name goes in front of the layer number, so
        // the release line reads "rel0" and the synthetic ones "syn1" and "syn2".
        std::printf("%5s%d  %9.2f  %21.2f  %13.0f  %25.1f\n", name, level.layer, level.peakDb, level.attackDb,
                    level.brightnessHz, level.endDb);
    };
    for (const auto& level :
         tesk::convert::measureLayers(folderOption(options, "recordings"), 1, recordedLayers))
        print("", level);
    print("rel", tesk::convert::measureReleases(folderOption(options, "recordings")));
    // The instrument's own soft and hard synthetic layers are printed for comparison with the
    // recorded ones.
    for (const int layer : {1, 2})
        print("syn", tesk::convert::measureSyntheticLayer(layer));
}

void measureSound(const std::map<juce::String, juce::String>& options)
{
    const auto file = folderOption(options, "file");
    auto audio = tesk::convert::readAtPlayedLevel(file);
    // --from and --to (seconds) measure a stretch only, e.g. a tail.
    const int frames = audio.getNumSamples();
    // Converts --from or --to from seconds to frames at setSampleRate, clamped to the length of
    // the sound; an absent option gives `unset`.
    const auto frameAt = [&](const char* name, int unset)
    {
        const auto found = options.find(name);
        return found == options.end()
                   ? unset
                   : juce::jlimit(0, frames,
                                  int(found->second.getDoubleValue() * tesk::convert::setSampleRate));
    };
    const int from = frameAt("from", 0);
    // `to` is never before `from`, so "--from 3 --to 2" measures an empty stretch instead of a
    // negative length.
    const int to = std::max(from, frameAt("to", frames));
    // This buffer refers to `audio`'s sample data from frame `from` without copying it, so `audio`
    // must stay alive while it is measured.
    const juce::AudioBuffer<float> stretch(audio.getArrayOfWritePointers(), audio.getNumChannels(), from,
                                           to - from);
    const auto measure = tesk::convert::measureSound(stretch);
    std::printf("%s: %.2f s, peak %.1f dBFS, RMS %.1f dBFS, under 20 Hz %.1f dBFS, DC offset %.2e\n",
                file.getFileName().toRawUTF8(), measure.seconds, measure.peakDb, measure.rmsDb,
                measure.belowCutoffDb, measure.dcOffset);
}

bool check(const std::map<juce::String, juce::String>& options)
{
    const auto set = folderOption(options, "set");
    // Without --layers, 0 lets checkPianoSet accept any layer count from 2 to 16.
    const int layers = options.count("layers") != 0 ? layerNumber(options.at("layers"), "layers") : 0;
    const auto faults = tesk::convert::checkPianoSet(set, layers);
    for (const auto& fault : faults)
        std::cerr << set.getFullPathName() << "/" << fault << "\n";
    return faults.isEmpty();
}
} // namespace

int main(int argc, char* argv[])
{
    // The program name is skipped, so arguments[0] is the command word.
    const juce::StringArray arguments(argv + 1, argc - 1);
    try
    {
        const auto options = readOptions(arguments);
        // With no arguments at all, arguments[0] is JUCE's empty string, which matches no command
        // and leads to the usage error.
        if (arguments[0] == "convert")
            convert(options);
        else if (arguments[0] == "measure-layers")
            measureLayers(options);
        else if (arguments[0] == "measure-sound")
            measureSound(options);
        else if (arguments[0] == "check")
            return check(options) ? 0 : 1;
        else
            throw ConversionError(
                "usage: tesk-piano-convert convert|measure-layers|measure-sound|check --option value ...");
        return 0;
    }
    catch (const ConversionError& error)
    {
        std::cerr << "tesk-piano-convert: error: " << error.what() << "\n";
        // Every error path (bad options, unreadable recordings, failed writes) exits with 1 after
        // one line on standard error.
        return 1;
    }
}
