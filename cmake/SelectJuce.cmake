# Which JUCE the project builds against. -DTESK_JUCE_DIR=PATH adds the JUCE source tree at PATH
# (a checkout of JUCE 8 on macOS, say); without it, an installed JUCE package is found (Debian's
# juce-modules-source, or any prefix on CMAKE_PREFIX_PATH). JUCE's package version file accepts
# only the exact version asked for, so no version is asked for here: the version found is checked
# afterwards against the range this project is built and tested on.
set(TESK_JUCE_DIR "" CACHE PATH "A JUCE source tree to build against; empty: an installed JUCE package")
set(TESK_JUCE_OLDEST 7.0.5)
set(TESK_JUCE_NEWEST_MAJOR 8)

if(TESK_JUCE_DIR)
    get_filename_component(TESK_JUCE_DIR "${TESK_JUCE_DIR}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    if(NOT EXISTS "${TESK_JUCE_DIR}/CMakeLists.txt" OR NOT IS_DIRECTORY "${TESK_JUCE_DIR}/modules/juce_core")
        message(FATAL_ERROR "TESK_JUCE_DIR=${TESK_JUCE_DIR} is not a JUCE source tree "
                            "(it needs CMakeLists.txt and modules/juce_core)")
    endif()
    # The source tree may be read-only and outside this tree: its build files go in the build folder.
    add_subdirectory("${TESK_JUCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
    set(tesk_juce_origin "source tree ${TESK_JUCE_DIR}")
else()
    find_package(JUCE CONFIG REQUIRED)
    set(tesk_juce_origin "package ${JUCE_DIR}")
endif()

# Read the version from JUCE's own header, which says the same thing for a package and a tree.
set(tesk_juce_header "${JUCE_MODULES_DIR}/juce_core/system/juce_StandardHeader.h")
set(TESK_JUCE_VERSION "")
foreach(part MAJOR_VERSION MINOR_VERSION BUILDNUMBER)
    file(STRINGS "${tesk_juce_header}" line REGEX "^#define JUCE_${part} +[0-9]+")
    string(REGEX REPLACE ".* ([0-9]+).*" "\\1" number "${line}")
    list(APPEND TESK_JUCE_VERSION "${number}")
endforeach()
list(JOIN TESK_JUCE_VERSION "." TESK_JUCE_VERSION)

math(EXPR tesk_juce_too_new "${TESK_JUCE_NEWEST_MAJOR} + 1")
if(NOT TESK_JUCE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$"
   OR TESK_JUCE_VERSION VERSION_LESS TESK_JUCE_OLDEST
   OR TESK_JUCE_VERSION VERSION_GREATER_EQUAL tesk_juce_too_new)
    message(FATAL_ERROR
        "JUCE ${TESK_JUCE_VERSION} (${tesk_juce_origin}) is not supported: Tesk Piano needs JUCE "
        "${TESK_JUCE_OLDEST} up to the ${TESK_JUCE_NEWEST_MAJOR} series. Point -DTESK_JUCE_DIR at a JUCE "
        "source tree, or CMAKE_PREFIX_PATH at an installed JUCE, of a supported version.")
endif()
message(STATUS "Tesk Piano builds on JUCE ${TESK_JUCE_VERSION} from the ${tesk_juce_origin}")
