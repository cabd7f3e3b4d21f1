#pragma once

#include "core/TeskPianoProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry point, called once per input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace tesk::fuzz
{

// One processor for the whole run: building the sample library for every input would leave no
// time for fuzzing. Its data folders live in a scratch folder, never the real home.
TeskPianoProcessor& sharedProcessor();

// Prints every parameter's plain value, to go with a failed check.
void printParameters(TeskPianoProcessor& processor);

// A broken promise: print it and abort, so libFuzzer keeps the input that caused it.
#define TESK_FUZZ_CHECK(condition)                                                                  \
    do                                                                                              \
    {                                                                                               \
        if (!(condition))                                                                           \
        {                                                                                           \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);     \
            std::abort();                                                                           \
        }                                                                                           \
    } while (false)

} // namespace tesk::fuzz
