# The JUCE settings every copy of JUCE's modules in this tree is built with, the plug-in's and the
# host tools' alike: no web browser, no network code, no splash screen or usage reporting, and
# modal loops allowed. PUBLIC, so every program built on the target compiles the same way.
function(tesk_juce_defaults target)
    target_compile_definitions(${target}
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_MODAL_LOOPS_PERMITTED=1
            JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

    # GCC 12 reports false dangling pointers inside juce_ListenerList.h.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PUBLIC -Wno-dangling-pointer)
    endif()

    # Every multiply and add rounds on its own, as written, on every processor. Clang fuses a
    # multiply and an add into one rounding on arm64 by default, and where it does so can differ
    # between a loop and its vector form, so the engine's faster paths would no longer match its
    # plain ones (or JUCE's reverb) bit for bit. x86-64's default target has no fused form, so
    # nothing changes there.
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PUBLIC -ffp-contract=off)
    endif()
endfunction()
