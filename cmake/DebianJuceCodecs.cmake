# Debian's JUCE package builds against the system's FLAC, Vorbis and Ogg instead of the copies
# JUCE normally bundles, but its CMake files do not link them. Link them here, and only when the
# bundled codecs are really absent, so an upstream JUCE checkout keeps working unchanged.
function(tesk_link_system_codecs target)
    if(EXISTS "${JUCE_MODULES_DIR}/juce_audio_formats/codecs/flac")
        return()
    endif()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TESK_SYSTEM_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
    target_link_libraries(${target} PUBLIC PkgConfig::TESK_SYSTEM_CODECS)
endfunction()
