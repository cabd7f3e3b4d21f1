# ccache makes rebuilds after a fresh clone nearly free. juce_core expands __DATE__ and __TIME__,
# so the time macros must be treated as sloppy or nothing would ever hit the cache; base_dir and
# no-hash-dir let separate build folders of the same tree share cached objects.
find_program(TESK_CCACHE ccache)
if(TESK_CCACHE)
    set(TESK_CCACHE_LAUNCHER
        ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
            CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
            CCACHE_NOHASHDIR=1
            ${TESK_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${TESK_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${TESK_CCACHE_LAUNCHER})
endif()
