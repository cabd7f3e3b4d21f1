#pragma once

#include <cstdint>

namespace tesk::streaming
{

// How much of every long recording stays in memory: enough to play while the readers fetch the
// rest, even from a slow disk under a burst of notes. 24576 frames are 0.51 s at 48 kHz; the
// measurement behind it is in docs/streaming.md.
constexpr int32_t heldFrames = 24576;

// The frames a playing voice has read ahead of it, per layer: a ring of 32768 frames (0.68 s at
// 48 kHz, 128 KiB), a power of two so that a frame's place in it is a mask away.
constexpr int32_t ringFrames = 1 << 15;

// Readers fetch at most this many frames in one go, and wait until at least `smallestRead` are
// free, so a ring is topped up in a few large reads rather than many small ones.
constexpr int32_t largestRead = 8192;
constexpr int32_t smallestRead = 4096;

// Threads that read ahead for every voice of the process.
constexpr int readerThreads = 2;

// How often an idle reader looks for work when nobody woke it (ms): while sounds stream, and
// while none does. A ring asks for a read once a voice has played smallestRead frames of it
// (85 ms at 48 kHz), and a new note has its held frames to play meanwhile, so a walk every 10 ms
// is early enough; a render that waits wakes the readers itself.
constexpr int pollWhileStreamingMs = 10;
constexpr int pollWhileIdleMs = 20;

// An offline render waits this long for a read before it gives the note up as lost (ms).
constexpr int longestOfflineWaitMs = 20000;

} // namespace tesk::streaming
