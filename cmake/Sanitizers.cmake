# Sanitizer builds apply to everything compiled in this tree, JUCE's modules included, so that
# instrumented and uninstrumented code never mix.
if(TESK_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TESK_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TESK_SANITIZER STREQUAL "")
    message(FATAL_ERROR "TESK_SANITIZER must be empty, 'address' or 'thread', not '${TESK_SANITIZER}'")
endif()

# Fuzzing: clang only; every object gets coverage instrumentation for libFuzzer, plus ASan and UBSan.
option(TESK_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(TESK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TESK_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Enum loads and integer overflow stay recoverable so that tests/fuzz/ubsan-suppressions.txt can
    # exempt two places in JUCE; halt_on_error still stops the run on every other report.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fsanitize-recover=enum,signed-integer-overflow -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
