// tesk-piano-convert: turns the Salamander Grand Piano recordings into the instrument's sample
// files. scripts/get-piano.sh fetches the recordings and runs it.
//
//   tesk-piano-convert convert --recordings DIR --soft-layer N --hard-layer N --note-gain-db G --into DIR
//   tesk-piano-convert measure-layers --recordings DIR
//   tesk-piano-convert check --set DIR        (exit 1 and one line per fault when incomplete)

#include "core/ConversionError.h"
#include "core/LayerLevels.h"
#include "core/PianoSetCheck.h"
#include "core/PianoSetConversion.h"

#include <cstdio>
#include <iostream>
#include <map>

namespace
{
using tesk::convert::ConversionError;

constexpr int recordedLayers = 16;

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

juce::String required(const std::map<juce::String, juce::String>& options, const juce::String& name)
{
    const auto found = options.find(name);
    if (found == options.end())
        throw ConversionError(("missing --" + name).toStdString());
    return found->second;
}

juce::File folderOption(const std::map<juce::String, juce::String>& options, const juce::String& name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(required(options, name));
}

int layerOption(const std::map<juce::String, juce::String>& options, const juce::String& name)
{
    const auto text = required(options, name);
    const int layer = text.getIntValue();
    if (!text.containsOnly("0123456789") || layer < 1 || layer > recordedLayers)
        throw ConversionError(("--" + name + " must be a layer from 1 to 16").toStdString());
    return layer;
}

float decibelOption(const std::map<juce::String, juce::String>& options, const juce::String& name)
{
    const auto text = required(options, name);
    if (!text.containsOnly("+-.0123456789") || !text.containsAnyOf("0123456789"))
        throw ConversionError(("--" + name + " must be a number of decibels").toStdString());
    return text.getFloatValue();
}

void convert(const std::map<juce::String, juce::String>& options)
{
    tesk::convert::ConversionSettings settings;
    settings.recordings = folderOption(options, "recordings");
    settings.softLayer = layerOption(options, "soft-layer");
    settings.hardLayer = layerOption(options, "hard-layer");
    settings.noteGainDb = decibelOption(options, "note-gain-db");
    settings.into = folderOption(options, "into");
    tesk::convert::convertPianoSet(settings,
                                   [](const juce::String& done) { std::cout << done << ' ' << std::flush; });
    std::cout << "\n" << settings.into.getFullPathName() << "\n";
}

void measureLayers(const std::map<juce::String, juce::String>& options)
{
    std::cout << "layer  peak_dBFS  first_second_rms_dBFS  brightness_Hz  loudest_end_dB_below_peak\n";
    const auto print = [](const char* name, const tesk::convert::LayerLevel& level)
    {
        std::printf("%5s%d  %9.2f  %21.2f  %13.0f  %25.1f\n", name, level.layer, level.peakDb, level.attackDb,
                    level.brightnessHz, level.endDb);
    };
    for (const auto& level :
         tesk::convert::measureLayers(folderOption(options, "recordings"), 1, recordedLayers))
        print("", level);
    for (const int layer : {1, 2})
        print("syn", tesk::convert::measureSyntheticLayer(layer));
}
bool check(const std::map<juce::String, juce::String>& options)
{
    const auto set = folderOption(options, "set");
    const auto faults = tesk::convert::checkPianoSet(set);
    for (const auto& fault : faults)
        std::cerr << set.getFullPathName() << "/" << fault << "\n";
    return faults.isEmpty();
}
} // namespace

int main(int argc, char* argv[])
{
    const juce::StringArray arguments(argv + 1, argc - 1);
    try
    {
        const auto options = readOptions(arguments);
        if (arguments[0] == "convert")
            convert(options);
        else if (arguments[0] == "measure-layers")
            measureLayers(options);
        else if (arguments[0] == "check")
            return check(options) ? 0 : 1;
        else
            throw ConversionError(
                "usage: tesk-piano-convert convert|measure-layers|check --option value ...");
        return 0;
    }
    catch (const ConversionError& error)
    {
        std::cerr << "tesk-piano-convert: error: " << error.what() << "\n";
        return 1;
    }
}
