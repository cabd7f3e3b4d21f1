/*
 * Builds the plain-text report of a loaded plug-in. describePlugin writes the description's
 * identity fields, then the bus layouts, latency and tail, a table of the plug-in's own
 * parameters, and the program list, in that fixed order. Each helper returns whole lines ending in
 * a newline, so their texts simply stack. The parameter catalogue is built once per report and
 * shared by both counting passes in describeParameters.
 */
#include "PluginListing.h"

#include "ParameterCatalogue.h"

namespace tesk::render
{

namespace
{
// Longest text asked of a parameter's name and value texts; column() pads shorter text but never
// cuts longer text, so a long text pushes the rest of its row to the right.
constexpr int maximumTextLength = 64;

// Lines after the first start with 14 spaces, the width of the "Input buses:  " and "Output buses:
// " labels, so every bus lines up under the first one.
juce::String describeBuses(juce::AudioPluginInstance& instance, bool isInput)
{
    const auto count = instance.getBusCount(isInput);
    // A processor with no buses on this side still gets a full line, keeping the label's line
    // complete.
    if (count == 0)
        return "none\n";

    juce::String text;
    for (int i = 0; i < count; ++i)
    {
        const auto* bus = instance.getBus(isInput, i);
        const auto layout = bus->getCurrentLayout();
        text << (i == 0 ? "" : "              ") << "\"" << bus->getName() << "\": " << layout.getDescription()
             << " (" << layout.size() << (layout.size() == 1 ? " channel" : " channels") << ", "
             << (bus->isEnabled() ? "enabled" : "disabled") << ")\n";
    }
    return text;
}

// Pads to the width and adds one separating space, so a field exactly as wide as its column still
// stays apart from the next; for example column("#", 3) gives "#" and three spaces.
juce::String column(const juce::String& text, int width)
{
    return text.paddedRight(' ', width) + " ";
}

juce::String describeParameters(const std::vector<HostedParameter>& catalogue)
{
    juce::String text;
    // A first pass counts the plug-in's own parameters, because the header line that shows the
    // count comes before the rows.
    int own = 0;
    for (const auto& entry : catalogue)
        own += entry.origin == ParameterOrigin::plugin ? 1 : 0;

    text << "Parameters:   " << own << " of its own\n";
    text << "  " << column("#", 3) << column("ID", 14) << column("Name", 22) << column("Range", 24)
         << column("Default", 12) << column("Current", 12) << "Label\n";

    juce::StringArray wrapperNames;
    int midiControllers = 0;
    for (const auto& entry : catalogue)
    {
        auto& parameter = *entry.parameter;
        // Wrapper-made controller parameters are only counted; with one per channel and controller
        // they would swamp the table.
        if (entry.origin == ParameterOrigin::midiController)
        {
            ++midiControllers;
            continue;
        }
        // Bypass and program parameters get no row, only their quoted names in the closing "Also
        // from" line.
        if (entry.origin != ParameterOrigin::plugin)
        {
            wrapperNames.add("\"" + parameter.getName(maximumTextLength) + "\"");
            continue;
        }

        // The range is the plug-in's own display text at the normalised ends 0 and 1, so a skewed
        // or inverted range shows its ends as the plug-in displays them.
        const auto range = parameter.getText(0.0f, maximumTextLength) + " .. "
                           + parameter.getText(1.0f, maximumTextLength);
        text << "  " << column(juce::String(parameter.getParameterIndex()), 3) << column(entry.id, 14)
             << column(parameter.getName(maximumTextLength), 22) << column(range, 24)
             << column(parameter.getText(parameter.getDefaultValue(), maximumTextLength), 12)
             << column(parameter.getCurrentValueAsText(), 12) << parameter.getLabel() << "\n";
    }

    // All controller parameters collapse into one summary entry holding their count.
    if (midiControllers > 0)
        wrapperNames.add(juce::String(midiControllers) + " MIDI-controller parameters (\"MIDI CC channel|controller\")");
    // The closing line is written only when the wrapper added at least one parameter.
    if (!wrapperNames.isEmpty())
        text << "Also from the plug-in's wrapper: " << wrapperNames.joinIntoString(", ") << "\n";
    return text;
}

juce::String describePrograms(juce::AudioPluginInstance& instance)
{
    const auto count = instance.getNumPrograms();
    const auto current = instance.getCurrentProgram();
    juce::String text;
    text << "Programs:     " << count;
    // The current program's name is asked for only when programs exist, so no name lookup happens
    // with an index into an empty list.
    if (count > 0)
        text << " (current: " << current << " \"" << instance.getProgramName(current) << "\")";
    text << "\n";
    for (int i = 0; i < count; ++i)
        text << "  " << column(juce::String(i), 3) << instance.getProgramName(i) << "\n";
    return text;
}
} // namespace

juce::String describePlugin(juce::AudioPluginInstance& instance, const juce::PluginDescription& description)
{
    juce::String text;
    text << "Name:         " << description.name << "\n"
         << "Vendor:       " << description.manufacturerName << "\n"
         << "Version:      " << description.version << "\n"
         << "Category:     " << description.category << "\n"
         << "Kind:         " << (description.isInstrument ? "instrument" : "effect") << ", MIDI input "
         << (instance.acceptsMidi() ? "yes" : "no") << ", MIDI output " << (instance.producesMidi() ? "yes" : "no")
         << "\n"
         << "File:         " << description.fileOrIdentifier << "\n"
         << "Input buses:  " << describeBuses(instance, true)
         << "Output buses: " << describeBuses(instance, false)
         << "Latency:      " << instance.getLatencySamples() << " samples\n"
         << "Tail:         " << juce::String(instance.getTailLengthSeconds(), 2) << " s\n"
         << describeParameters(catalogueParameters(instance)) << describePrograms(instance);
    return text;
}

} // namespace tesk::render
