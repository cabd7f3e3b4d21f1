#pragma once

#include "engine/EngineParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk::test
{

// Stands in for the engine in the processor's block callback and writes down every call, so the
// tests can check which engine operations the host's blocks turn into, and where.
struct RecordingEngine
{
    struct Call
    {
        std::string what;
        int note = 0;
        float value = 0.0f;
        bool down = false;
        int start = 0;
        int count = 0;
        EngineParams params;
    };

    EngineVoicing voicing;
    std::vector<Call> calls;
    // The timeline position handed over at the start of every block, kept apart from the calls.
    std::vector<std::optional<int64_t>> timeline;

    void add(std::string what, int note = 0, float value = 0.0f, bool down = false)
    {
        Call call;
        call.what = std::move(what);
        call.note = note;
        call.value = value;
        call.down = down;
        calls.push_back(call);
    }

    void prepare(double sampleRate, int maximumBlockSize)
    {
        add("prepare", maximumBlockSize, static_cast<float>(sampleRate));
    }
    void noteOn(int note, float velocity) { add("noteOn", note, velocity); }
    void noteOff(int note) { add("noteOff", note); }
    void setSustain(bool down, float amount) { add("sustain", 0, amount, down); }
    void setSostenuto(bool down) { add("sostenuto", 0, 0.0f, down); }
    void setSoftPedal(bool down) { add("softPedal", 0, 0.0f, down); }
    void setPitchBend(float semitones) { add("pitchBend", 0, semitones); }
    void allNotesOff() { add("allNotesOff"); }
    void setOffline(bool) noexcept {}
    void followTimeline(std::optional<int64_t> position, const EngineParams&) { timeline.push_back(position); }
    void resetControllers() { add("resetControllers"); }

    void render(juce::AudioBuffer<float>&, int start, int count, const EngineParams& params)
    {
        Call call;
        call.what = "render";
        call.start = start;
        call.count = count;
        call.params = params;
        calls.push_back(call);
    }

    std::vector<Call> callsNamed(const std::string& what) const
    {
        std::vector<Call> found;
        for (const auto& call : calls)
            if (call.what == what)
                found.push_back(call);
        return found;
    }

    // A compact trace such as "render 0+100, noteOn 60, render 100+412".
    std::string trace() const
    {
        std::string text;
        for (const auto& call : calls)
        {
            if (!text.empty())
                text += ", ";
            text += call.what;
            if (call.what == "render")
                text += " " + std::to_string(call.start) + "+" + std::to_string(call.count);
            else if (call.what == "noteOn" || call.what == "noteOff")
                text += " " + std::to_string(call.note);
        }
        return text;
    }
};

} // namespace tesk::test
