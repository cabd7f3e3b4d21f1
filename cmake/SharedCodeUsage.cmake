# Programs of ours (tests, tools, benchmarks) link the plug-in's shared code directly. JUCE's
# module targets are private to it, so its include folders and definitions are passed on here.
function(tesk_use_shared_code target)
    target_link_libraries(${target} PRIVATE TeskPiano)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:TeskPiano,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:TeskPiano,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:TeskPiano,COMPILE_OPTIONS>)
endfunction()
