// What setValueNotifyingHost costs the audio thread when a MIDI controller's move is written back to
// its parameter with no editor open (TeskPianoProcessor::writeBackFromAudioThread): the call takes
// the parameter's listener lock (a juce::CriticalSection) and calls every listener under it.
//
// An "audio" thread writes the sustain parameter every 100 µs, as a controller stream at its
// densest would, and times each call; meanwhile another thread does what a host or the message
// thread may do with the same parameter:
//
//   uncontended              nothing
//   host reads               a host thread reads every parameter's value and text, non-stop
//   listeners come and go    the message thread adds and removes a listener of the parameter, non-stop
//   host writes              a host thread writes the same parameter (automation, a generic editor),
//                            non-stop, through a listener as cheap as the VST3 wrapper's
//   host writes at 1 kHz     the same, once a millisecond
//   slow listener            the message thread writes the parameter 100 times a second and one of
//                            its listeners takes 200 µs each time there (host code called at once)
//
// Prints, for each, the call's time at the median, 99th and 99.9th percentile and at worst, and how
// many calls took longer than 50 µs and 1 ms. Run it on an idle machine: preemption of the timing
// thread shows as the same long calls in every row. Usage: listener_lock [seconds per case]

#include "core/TeskPianoProcessor.h"
#include "support/ScratchDataFolders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// As the VST3 wrapper does off the message thread: the new value stored for the host to collect.
struct HostWrapper final : juce::AudioProcessorListener
{
    std::atomic<float> last{0.0f};
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float value) override { last.store(value); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Takes 200 us when the parameter is written from `slowOn` (as a host's code may, called under
// the lock from the message thread).
struct SlowListener final : juce::AudioProcessorParameter::Listener
{
    std::atomic<bool> slow{false};
    std::atomic<std::thread::id> slowOn{};
    void parameterValueChanged(int, float) override
    {
        if (!slow.load() || std::this_thread::get_id() != slowOn.load())
            return;
        const auto until = Clock::now() + std::chrono::microseconds(200);
        while (Clock::now() < until)
        {
        }
    }
    void parameterGestureChanged(int, bool) override {}
};

struct Figures
{
    double median, p99, p999, worst;
    size_t over50us, over1ms, calls;
};

Figures measure(juce::AudioProcessorParameter& parameter, double seconds, const std::function<void(std::atomic<bool>&)>& meanwhile)
{
    std::atomic<bool> stop{false};
    std::thread other;
    if (meanwhile)
        other = std::thread([&] { meanwhile(stop); });

    std::vector<double> times;
    times.reserve(size_t(seconds * 12000));
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    float value = 0.0f;
    while (Clock::now() < end)
    {
        value = value > 0.5f ? 0.0f : 1.0f;
        const auto start = Clock::now();
        parameter.setValueNotifyingHost(value);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    stop.store(true);
    if (other.joinable())
        other.join();

    std::sort(times.begin(), times.end());
    const auto at = [&](double fraction) { return times[std::min(times.size() - 1, size_t(fraction * double(times.size())))]; };
    return {at(0.5),
            at(0.99),
            at(0.999),
            times.back(),
            size_t(std::count_if(times.begin(), times.end(), [](double t) { return t > 50.0; })),
            size_t(std::count_if(times.begin(), times.end(), [](double t) { return t > 1000.0; })),
            times.size()};
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto scratch = tesk::test::useScratchDataFolders("tesk-listener-lock-");
    {
        tesk::TeskPianoProcessor processor;
        HostWrapper host;
        processor.addListener(&host);
        auto& sustain = *processor.apvts.getParameter("sustain");
        SlowListener slowListener;
        sustain.addListener(&slowListener);

        struct Case
        {
            const char* name;
            std::function<void(std::atomic<bool>&)> meanwhile;
        };
        const Case cases[]{
            {"uncontended", {}},
            {"host reads",
             [&](std::atomic<bool>& stop)
             {
                 while (!stop.load())
                     for (auto* p : processor.getParameters())
                         juce::ignoreUnused(p->getValue(), p->getText(p->getValue(), 32));
             }},
            {"listeners come and go",
             [&](std::atomic<bool>& stop)
             {
                 HostWrapper dummy;
                 SlowListener other;
                 while (!stop.load())
                 {
                     sustain.addListener(&other);
                     sustain.removeListener(&other);
                     processor.addListener(&dummy);
                     processor.removeListener(&dummy);
                 }
             }},
            {"host writes",
             [&](std::atomic<bool>& stop)
             {
                 float v = 0.0f;
                 while (!stop.load())
                 {
                     v = v > 0.5f ? 0.25f : 0.75f;
                     sustain.setValueNotifyingHost(v);
                 }
             }},
            {"host writes at 1 kHz",
             [&](std::atomic<bool>& stop)
             {
                 float v = 0.0f;
                 while (!stop.load())
                 {
                     v = v > 0.5f ? 0.25f : 0.75f;
                     sustain.setValueNotifyingHost(v);
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 }
             }},
            {"slow listener",
             [&](std::atomic<bool>& stop)
             {
                 slowListener.slowOn.store(std::this_thread::get_id());
                 slowListener.slow.store(true);
                 while (!stop.load())
                 {
                     sustain.setValueNotifyingHost(0.5f);
                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 }
                 slowListener.slow.store(false);
             }},
        };

        std::printf("setValueNotifyingHost on the audio thread, one call every 100 us, %.0f s a case (us)\n", seconds);
        std::printf("%-24s %8s %8s %8s %8s %8s %8s %8s\n", "case", "calls", "median", "p99", "p99.9", "worst",
                    ">50us", ">1ms");
        for (const auto& c : cases)
        {
            const auto f = measure(sustain, seconds, c.meanwhile);
            std::printf("%-24s %8zu %8.2f %8.2f %8.2f %8.1f %8zu %8zu\n", c.name, f.calls, f.median, f.p99, f.p999,
                        f.worst, f.over50us, f.over1ms);
        }
        sustain.removeListener(&slowListener);
        processor.removeListener(&host);
    }
    scratch.deleteRecursively();
    return 0;
}
