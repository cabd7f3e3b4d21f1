# TESK_BUNDLE_PIANO puts a converted recorded piano (scripts/get-piano.sh --into FOLDER) into the
# built VST3 bundle's Contents/Resources/Samples. An installed bundle then carries its piano, and the
# instrument copies it into its data folder on first use.
option(TESK_BUNDLE_PIANO "Copy the converted recorded piano into the VST3 bundle" OFF)
set(TESK_PIANO_SAMPLES "${PROJECT_BINARY_DIR}/recorded-piano" CACHE PATH
    "The converted set TESK_BUNDLE_PIANO copies (make it with scripts/get-piano.sh --into FOLDER)")

function(tesk_bundle_piano plugin_target)
    if(NOT TESK_BUNDLE_PIANO OR NOT TARGET ${plugin_target})
        return()
    endif()
    if(NOT EXISTS "${TESK_PIANO_SAMPLES}/note_060_v1.wav")
        message(FATAL_ERROR "TESK_BUNDLE_PIANO: no converted set in ${TESK_PIANO_SAMPLES}. "
                            "Run scripts/get-piano.sh --into \"${TESK_PIANO_SAMPLES}\" first.")
    endif()
    file(GLOB piano_files CONFIGURE_DEPENDS "${TESK_PIANO_SAMPLES}/*.wav" "${TESK_PIANO_SAMPLES}/levels.txt"
         "${TESK_PIANO_SAMPLES}/CREDITS.txt")
    set(samples "$<GENEX_EVAL:$<TARGET_PROPERTY:${plugin_target},JUCE_PLUGIN_ARTEFACT_FILE>>/Contents/Resources/Samples")
    add_custom_command(TARGET ${plugin_target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${samples}"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${piano_files} "${samples}"
        COMMENT "Copying the recorded piano into the bundle"
        VERBATIM)
endfunction()
