# ccache makes rebuilds after a fresh clone nearly free. juce_core expands __DATE__ and __TIME__,
# so the time macros must be treated as sloppy or nothing would ever hit the cache; base_dir and
# no-hash-dir let separate build folders of the same tree share cached objects.
# The settings go into a one-line launcher script rather than a `cmake -E env …` list: JUCE's
# source tree passes the launcher on to the nested build of its juceaide tool, which takes a
# single program only.
find_program(TESK_CCACHE ccache)
if(TESK_CCACHE)
    set(TESK_CCACHE_LAUNCHER "${CMAKE_BINARY_DIR}/tesk-ccache")
    file(WRITE "${TESK_CCACHE_LAUNCHER}"
        "#!/bin/sh\n"
        "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime \\\n"
        "CCACHE_BASEDIR='${CMAKE_SOURCE_DIR}' CCACHE_NOHASHDIR=1 exec '${TESK_CCACHE}' \"$@\"\n")
    file(CHMOD "${TESK_CCACHE_LAUNCHER}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_C_COMPILER_LAUNCHER "${TESK_CCACHE_LAUNCHER}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${TESK_CCACHE_LAUNCHER}")
endif()
