# JUCE's modules for hosting VST3 and LV2 (lilv and the libraries it needs come inside the
# module), compiled once and shared by the renderer, the demo writer and the host-level tests.
# The plug-in's own copy of the modules has hosting off, so the host programs never link the
# plug-in's sources. The module targets stay private so their sources are
# compiled here only.
add_library(tesk_host_juce STATIC)
target_link_libraries(tesk_host_juce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_basics
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
tesk_juce_defaults(tesk_host_juce)
target_compile_definitions(tesk_host_juce
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_STANDALONE_APPLICATION=1)
tesk_link_system_codecs(tesk_host_juce)
# Debian's JUCE uses the system's PNG and JPEG libraries; JUCE's own targets link them, a plain
# library has to ask.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(tesk_host_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Programs built on the hosting modules get their include folders and definitions passed on.
function(tesk_use_host_juce target)
    target_link_libraries(${target} PRIVATE tesk_host_juce)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:tesk_host_juce,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:tesk_host_juce,COMPILE_DEFINITIONS>)
endfunction()

# GCC 12 reports that a "%s" argument of an error message may be null in the copy of lilv inside
# JUCE's module (lilv_internal.h). That is JUCE's bundled C code, not ours: the warning is silenced
# for that one file only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(lv2_libs IN ITEMS
            "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp"
            "${JUCE_MODULES_DIR}/juce_audio_processors_headless/juce_audio_processors_headless_lv2_libs.cpp")
        if(EXISTS "${lv2_libs}")
            set_source_files_properties("${lv2_libs}" TARGET_DIRECTORY tesk_host_juce
                                        PROPERTIES COMPILE_OPTIONS -Wno-format-overflow)
        endif()
    endforeach()
endif()
