# The web build (Emscripten): the game alone, as dotweave.js + .wasm + .data beside a page of our
# own. The libraries come from scripts/build-web-deps (CMAKE_FIND_ROOT_PATH names its prefix);
# the generated assets come from a desktop build, whose host tools make them.
set(DOTWEAVE_HOST_ASSETS "" CACHE PATH "The generated assets folder of a desktop build")
if(NOT IS_DIRECTORY "${DOTWEAVE_HOST_ASSETS}")
    message(FATAL_ERROR "DOTWEAVE_HOST_ASSETS must name a desktop build's assets folder")
endif()
foreach(_option DOTWEAVE_TESTS DOTWEAVE_BENCH DOTWEAVE_TOOLS DOTWEAVE_FUZZ DOTWEAVE_SANITIZE)
    set(${_option} OFF CACHE BOOL "" FORCE)
endforeach()

# -O2 throughout: -O3 makes a bigger download for no frame time the game needs.
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")

# Where the preloaded files appear in the page's file system.
set(DOTWEAVE_ASSET_DIR /assets)
set(DOTWEAVE_GENERATED_ASSET_DIR /generated)

# SDL2_image's package config asks for these even with its built-in decoders.
foreach(_target JPEG::JPEG PNG::PNG)
    if(NOT TARGET ${_target})
        add_library(${_target} INTERFACE IMPORTED)
    endif()
endforeach()

# The libraries are static only; the engine links them by the names of the shared ones. By
# target, never -lSDL2_mixer and the like, which Emscripten would turn into downloading ports.
foreach(_lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
    find_package(${_lib} REQUIRED)
    if(NOT TARGET ${_lib}::${_lib})
        add_library(${_lib}::${_lib} INTERFACE IMPORTED)
        set_target_properties(${_lib}::${_lib} PROPERTIES
            INTERFACE_LINK_LIBRARIES ${_lib}::${_lib}-static)
    endif()
endforeach()

# Links `target` as the page's program: assets preloaded, IndexedDB file system, the hooks the
# page and its test call, and the page itself copied beside the output.
function(dotweave_web_program target)
    set(_web ${CMAKE_SOURCE_DIR}/src/platform/web)
    set(_hooks _main _dotweave_frame_count _dotweave_work_count _dotweave_work_ms
        _dotweave_state_json)
    string(REPLACE ";" "," _hooks "${_hooks}")
    target_link_options(${target} PRIVATE
        -Oz -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -lidbfs.js
        -sEXPORTED_FUNCTIONS=${_hooks} -sEXPORTED_RUNTIME_METHODS=UTF8ToString
        # SDL's audio and callbacks call these JS helpers of Emscripten's (its port asks for them).
        # (A file, as their names start with "$", which the shell would expand.)
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_web}/library_funcs.json
        "SHELL:--pre-js ${_web}/pre.js"
        "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/1@/assets/1"
        "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/2@/assets/2"
        "SHELL:--preload-file ${DOTWEAVE_HOST_ASSETS}@/generated")
    # The page's folder holds the page's files only: it is what gets served.
    set_target_properties(${target} PROPERTIES SUFFIX ".js"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site LINK_DEPENDS "${_web}/pre.js")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy ${_web}/index.html $<TARGET_FILE_DIR:${target}>/index.html)
endfunction()
