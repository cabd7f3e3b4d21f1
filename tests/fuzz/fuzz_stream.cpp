// Streamed voices whose files change while they play. A two-layer root (60) streams from disk;
// the input decides what the files hold beyond the frames kept in memory (raw bytes, or a tone of
// its choosing), which keys are struck and how hard, real time or offline, and a schedule of
// changes to the files between blocks: cut short, extended, rewritten in place, replaced by a
// rename, removed. Each input is rendered twice, without the changes and with them. Whatever the
// changes, the engine must not crash or read out of bounds (AddressSanitizer), its output must
// stay finite, and it must not step further from one sample to the next than the unchanged
// render does, plus what a voice's 3 ms fade allows. Offline, the two renders must also be the
// same sample for sample until the first change: a changed file is never read as the old one.
//
// The files are put back between inputs exactly as the library saw them (same inode, size and
// modification time), so one library serves the whole run.

#include "fuzz/FuzzSupport.h"
#include "engine/PianoEngine.h"
#include "engine/PianoTuning.h"
#include "samples/SampleLibrary.h"
#include "samples/StreamingLimits.h"
#include "support/ScratchDataFolders.h"
#include "support/StreamedSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using tesk::PianoEngine;

// The lowest rate the engine plays at: each output sample moves six frames through a 48 kHz
// sound, so a note reaches its streamed frames after some 4000 samples instead of 24576.
constexpr double engineRate = 8001.0;
constexpr int rootNote = 60;
constexpr int layers = 2;
constexpr int blockSize = 64;
// Two seconds a sound: held for its first half second, it fills its ring to 1.2 s at once and
// reads the rest while it plays, so changes to its file meet reads still to come.
constexpr double soundSeconds = 2.0;
constexpr int mostBlocks = 280; // 17920 samples, 2.2 s at 8 kHz: the whole of every note
constexpr size_t mostEvents = 24;

// Reads the input front to back; past its end every value is zero.
struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t number(uint32_t below) { return below == 0 ? 0 : (uint32_t(byte()) << 8 | byte()) % below; }
    // Up to `most` raw bytes.
    std::vector<uint8_t> bytes(size_t most)
    {
        const size_t count = std::min(most, size - std::min(at, size));
        std::vector<uint8_t> taken(data + std::min(at, size), data + std::min(at, size) + count);
        at += count;
        return taken;
    }
};

// One streamed file of the set: its bytes and stamp as the library saw them, and a hard link to
// its inode that brings it back after a rename or a removal.
struct SetFile
{
    juce::File file;
    juce::File keep;
    std::vector<uint8_t> original;
    struct timespec modified{};
    size_t audioStart = 0; // where the frames beyond the held ones begin

    void restore(const std::vector<uint8_t>& bytes) const
    {
        const auto path = file.getFullPathName();
        ::unlink(path.toRawUTF8());
        TESK_FUZZ_CHECK(::link(keep.getFullPathName().toRawUTF8(), path.toRawUTF8()) == 0);
        const int fd = ::open(path.toRawUTF8(), O_WRONLY);
        TESK_FUZZ_CHECK(fd >= 0);
        TESK_FUZZ_CHECK(::ftruncate(fd, off_t(bytes.size())) == 0);
        TESK_FUZZ_CHECK(::pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()));
        const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
        TESK_FUZZ_CHECK(::futimens(fd, times) == 0);
        ::close(fd);
    }
};

struct Fixture
{
    juce::File folder;
    std::shared_ptr<const tesk::SampleLibrary> library;
    std::unique_ptr<PianoEngine> engine;
    std::vector<SetFile> files;
};

Fixture& fixture()
{
    static Fixture* made = [] {
        static auto* juce = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused(juce);
        const auto scratch = tesk::test::useScratchDataFolders("tesk-fuzz-stream-");
        auto* f = new Fixture();
        f->folder = scratch.getChildFile("set");
        tesk::test::StreamedSetSpec spec;
        spec.roots = {rootNote};
        spec.layers = layers;
        spec.seconds = soundSeconds;
        tesk::test::writeStreamedSet(f->folder, spec);
        for (int layer = 1; layer <= layers; ++layer)
        {
            SetFile set;
            set.file = tesk::test::layerFile(f->folder, rootNote, layer);
            set.keep = scratch.getChildFile("keep-" + juce::String(layer));
            TESK_FUZZ_CHECK(::link(set.file.getFullPathName().toRawUTF8(), set.keep.getFullPathName().toRawUTF8()) == 0);
            juce::MemoryBlock bytes;
            TESK_FUZZ_CHECK(set.file.loadFileAsData(bytes));
            set.original.assign(static_cast<const uint8_t*>(bytes.getData()),
                                static_cast<const uint8_t*>(bytes.getData()) + bytes.getSize());
            struct stat info{};
            TESK_FUZZ_CHECK(::stat(set.file.getFullPathName().toRawUTF8(), &info) == 0);
            set.modified = info.st_mtim;
            // The plain files written for the set: a 44-byte header (and JUCE's padding) before
            // the frames, four bytes a frame.
            set.audioStart = set.original.size() - size_t(soundSeconds * 48000) * 4 + size_t(tesk::streaming::heldFrames) * 4;
            f->files.push_back(std::move(set));
        }
        f->library = tesk::loadSampleLibrary(f->folder);
        TESK_FUZZ_CHECK(f->library->keySlots[rootNote].layers[0]->stream != nullptr);
        f->engine = std::make_unique<PianoEngine>(tesk::SampleLocations{scratch.getChildFile("none"),
                                                                          scratch.getChildFile("none"),
                                                                          scratch.getChildFile("none")});
        f->engine->useLibrary(f->library);
        return f;
    }();
    return *made;
}

enum class Change : uint8_t
{
    cutShort,
    extended,
    rewrittenInPlace,
    replacedByRename,
    removed,
    count
};

struct Event
{
    int block;
    bool isNote;
    int note;
    float velocity;
    Change change;
    int layer;
    uint32_t offset;
    std::vector<uint8_t> bytes;
};

void applyChange(const Fixture& f, const Event& event)
{
    const auto& set = f.files[size_t(event.layer)];
    const auto path = set.file.getFullPathName();
    const auto size = juce::int64(set.original.size());
    switch (event.change)
    {
    case Change::cutShort: {
        const int fd = ::open(path.toRawUTF8(), O_WRONLY);
        if (fd >= 0)
        {
            TESK_FUZZ_CHECK(::ftruncate(fd, off_t(event.offset % (size + 1))) == 0);
            ::close(fd);
        }
        break;
    }
    case Change::extended:
    case Change::rewrittenInPlace: {
        const int fd = ::open(path.toRawUTF8(), O_WRONLY);
        if (fd >= 0)
        {
            const off_t at = event.change == Change::extended ? off_t(size) : off_t(event.offset % (size + 1));
            TESK_FUZZ_CHECK(::pwrite(fd, event.bytes.data(), event.bytes.size(), at) == ssize_t(event.bytes.size()));
            ::close(fd);
        }
        break;
    }
    case Change::replacedByRename: {
        // Another recording: the old header (or part of it) and the input's bytes after it.
        const auto other = set.file.getSiblingFile(".replacement");
        std::vector<uint8_t> bytes(set.original.begin(), set.original.begin() + std::ptrdiff_t(event.offset % 64));
        bytes.insert(bytes.end(), event.bytes.begin(), event.bytes.end());
        TESK_FUZZ_CHECK(other.replaceWithData(bytes.data(), bytes.size()) || bytes.empty());
        if (bytes.empty())
            other.create();
        TESK_FUZZ_CHECK(::rename(other.getFullPathName().toRawUTF8(), path.toRawUTF8()) == 0);
        break;
    }
    case Change::removed: ::unlink(path.toRawUTF8()); break;
    case Change::count: break;
    }
}

struct Rendered
{
    std::vector<float> samples; // interleaved stereo
    int mostVoices = 0;         // the most voices sounding at once
};

Rendered render(Fixture& f, const std::vector<Event>& events, bool offline, bool withChanges, int blocks);

// Both renders of an input must start alike: the smoothers start where the last render left them,
// so the very first render of the run, from their defaults, is made beforehand.
void settleControls(Fixture& f)
{
    static const bool settled = (render(f, {}, true, false, mostBlocks), true);
    juce::ignoreUnused(settled);
}

Rendered render(Fixture& f, const std::vector<Event>& events, bool offline, bool withChanges, int blocks)
{
    auto& engine = *f.engine;
    engine.prepare(engineRate, blockSize);
    engine.setOffline(offline);
    // Dry, and without the hammer and pedal noises, whose round-robin choice goes on from one
    // render to the next: the two renders differ only by the changes.
    tesk::EngineParams params;
    params.ribbonOn = false;
    params.ambienceOn = false;
    params.reverb = 0.0f;
    params.hammers = 0.0f;
    params.pedal = 0.0f;
    Rendered rendered;
    auto& out = rendered.samples;
    out.reserve(size_t(blocks) * blockSize * 2);
    juce::AudioBuffer<float> buffer(2, blockSize);
    size_t next = 0;
    for (int block = 0; block < blocks; ++block)
    {
        for (; next < events.size() && events[next].block == block; ++next)
        {
            const auto& event = events[next];
            if (event.isNote)
                event.velocity > 0.0f ? engine.noteOn(event.note, event.velocity) : engine.noteOff(event.note);
            else if (withChanges)
                applyChange(f, event);
        }
        buffer.clear();
        engine.render(buffer, 0, blockSize, params);
        rendered.mostVoices = std::max(rendered.mostVoices, engine.activeVoiceCount());
        for (int i = 0; i < blockSize; ++i)
        {
            out.push_back(buffer.getSample(0, i));
            out.push_back(buffer.getSample(1, i));
        }
    }
    engine.allNotesOff();
    return rendered;
}

// The largest step between neighbouring samples of one channel (interleaved stereo).
float largestStep(const std::vector<float>& x)
{
    float most = 0.0f;
    for (size_t i = 2; i < x.size(); ++i)
        most = std::max(most, std::abs(x[i] - x[i - 2]));
    return most;
}

float peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float most = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        most = std::max(most, std::abs(x[i]));
    return most;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    settleControls(fixture());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& f = fixture();
    Input in{data, size};

    const uint8_t mode = in.byte();
    const bool offline = (mode & 1) == 0;
    // Notes reach their streamed frames after some 64 blocks.
    const int blocks = 64 + int(in.number(mostBlocks - 64 + 1));

    // What each file holds beyond its held frames: the recording as it was, the input's bytes
    // over it, or a tone of the input's frequency and level.
    std::vector<std::vector<uint8_t>> contents;
    for (const auto& set : f.files)
    {
        auto bytes = set.original;
        switch ((mode >> 1) % 3)
        {
        case 1: {
            const auto raw = in.bytes(in.number(4096));
            for (size_t i = set.audioStart, j = 0; i < bytes.size() && !raw.empty(); ++i, ++j)
                bytes[i] = raw[j % raw.size()];
            break;
        }
        case 2: {
            const double cycles = 1.0 + in.number(2000);
            const double level = 1.0 + in.number(32767);
            for (size_t i = set.audioStart, frame = 0; i + 3 < bytes.size(); i += 4, ++frame)
            {
                const auto v = int16_t(level * std::sin(juce::MathConstants<double>::twoPi * cycles * double(frame) / 48000.0));
                bytes[i] = uint8_t(v & 0xff);
                bytes[i + 1] = uint8_t((v >> 8) & 0xff);
                bytes[i + 2] = bytes[i];
                bytes[i + 3] = bytes[i + 1];
            }
            break;
        }
        default: break;
        }
        contents.push_back(std::move(bytes));
    }

    std::vector<Event> events;
    while (in.at < in.size && events.size() < mostEvents)
    {
        Event event{};
        event.block = int(in.number(uint32_t(blocks)));
        const uint8_t kind = in.byte();
        event.isNote = kind % 3 != 0;
        if (event.isNote)
        {
            event.note = rootNote - 2 + kind % 5; // the keys root 60 serves, and one beyond
            event.velocity = kind % 7 == 0 ? 0.0f : float(1 + in.byte() % 127) / 127.0f;
        }
        else
        {
            event.change = Change((kind / 3) % uint8_t(Change::count));
            event.layer = (kind / 16) % layers;
            event.offset = uint32_t(in.number(0x10000)) * 4 + in.byte() % 4;
            event.bytes = in.bytes(in.number(8192));
        }
        events.push_back(std::move(event));
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.block < b.block; });
    int firstChange = blocks;
    for (const auto& event : events)
        if (!event.isNote)
            firstChange = std::min(firstChange, event.block);

    for (size_t i = 0; i < f.files.size(); ++i)
        f.files[i].restore(contents[i]);
    // The unchanged render is made offline, so that it plays every frame: a real-time render may
    // fade a voice its readers fell behind on before it plays the frames the other one plays.
    const auto unchangedRender = render(f, events, true, false, blocks);
    for (size_t i = 0; i < f.files.size(); ++i)
        f.files[i].restore(contents[i]);
    const auto changedRender = render(f, events, offline, true, blocks);
    for (size_t i = 0; i < f.files.size(); ++i)
        f.files[i].restore(f.files[i].original);
    const auto& unchanged = unchangedRender.samples;
    const auto& changed = changedRender.samples;

    if (std::getenv("TESK_FUZZ_STREAM_VERBOSE") != nullptr)
    {
        size_t first = changed.size();
        float most = 0.0f;
        for (size_t i = 0; i < changed.size(); ++i)
        {
            const float d = std::abs(changed[i] - unchanged[i]);
            if (d > 1e-5f && first == changed.size())
                first = i;
            most = std::max(most, d);
        }
        std::fprintf(stderr, "%s, %d blocks, %zu events, first change at block %d; renders differ from sample %zu "
                             "(block %zu) by up to %g; peaks %g / %g; voices %d / %d\n",
                     offline ? "offline" : "real time", blocks, events.size(), firstChange, first / 2,
                     first / 2 / blockSize, double(most), double(peak(unchanged)), double(peak(changed)),
                     unchangedRender.mostVoices, changedRender.mostVoices);
    }
    for (const float v : changed)
        TESK_FUZZ_CHECK(std::isfinite(v));
    // A fade takes a voice from its level to silence in 3 ms: each of the voices that may fade at
    // once moves by at most its level over the fade's samples.
    const double fadeSamples = tesk::tuning::lateStream::fadeSeconds * engineRate;
    const float allowed = largestStep(unchanged) * 1.05f
                          + 4.0f * std::max(peak(unchanged), peak(changed)) / float(fadeSamples) + 1e-4f;
    if (largestStep(changed) > allowed)
    {
        std::fprintf(stderr, "a step of %g where the unchanged render's largest is %g (allowed %g)\n",
                     double(largestStep(changed)), double(largestStep(unchanged)), double(allowed));
        std::abort();
    }
    if (!offline)
        return 0;

    // Offline, the same up to rounding until the first change: a voice may play in another slot
    // of the engine the second time (the least recently used one), whose lane sums in another order.
    const size_t same = size_t(firstChange) * blockSize * 2;
    const float tolerance = 1e-5f * std::max(1.0f, peak(unchanged));
    for (size_t i = 0; i < same && i < changed.size(); ++i)
        if (std::abs(changed[i] - unchanged[i]) > tolerance)
        {
            std::fprintf(stderr, "sample %zu differs by %g before the first change (block %d)\n", i / 2,
                         double(changed[i] - unchanged[i]), firstChange);
            std::abort();
        }
    // And after it, one voice alone can only go on as it was or fade: never louder than it was
    // about then. A frame of the changed file played as the old recording's shows here. (Voices
    // sounding together may cancel each other, so one of them fading may make the sum louder.)
    if (std::max(unchangedRender.mostVoices, changedRender.mostVoices) > 1)
        return 0;
    constexpr size_t window = 2 * blockSize;
    for (size_t from = same; from < changed.size(); from += window)
    {
        const float was = peak(unchanged, from >= window ? from - window : 0, from + 2 * window);
        const float now = peak(changed, from, from + window);
        if (now > was * 1.05f + tolerance)
        {
            std::fprintf(stderr, "samples %zu.. peak at %g where the unchanged render's peak about then is %g\n",
                         from / 2, double(now), double(was));
            std::abort();
        }
    }
    return 0;
}
