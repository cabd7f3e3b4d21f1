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
