# The web build (Emscripten): the game alone, as dotweave.js + .wasm, and the web site around it
# (tools/website: the page, its service worker, the assets in bundles) in site/. The libraries
# come from scripts/build-web-deps (CMAKE_FIND_ROOT_PATH names its prefix); the generated assets
# come from a desktop build, whose host tools make them.
set(DOTWEAVE_HOST_ASSETS "" CACHE PATH "The generated assets folder of a desktop build")
if(NOT IS_DIRECTORY "${DOTWEAVE_HOST_ASSETS}")
    message(FATAL_ERROR "DOTWEAVE_HOST_ASSETS must name a desktop build's assets folder")
endif()
foreach(_option DOTWEAVE_TESTS DOTWEAVE_BENCH DOTWEAVE_TOOLS DOTWEAVE_FUZZ DOTWEAVE_SANITIZE)
    set(${_option} OFF CACHE BOOL "" FORCE)
endforeach()

# The game's own code built for speed, the libraries for size (scripts/build-web-deps): at -Oz the
# small helpers every frame calls (a transform applied, a vertex pushed) stay calls, and a frame
# drawing pipes takes about 1.8 times as long (bench/web_frame_work.mjs) to save some 20 kB of
# the download.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Where the page puts the assets in the game's file system.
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

# What the site build runs: Debian's packages, as scripts/web-packages.txt lists them.
foreach(_tool "node;nodejs" "pngquant;pngquant" "optipng;optipng" "pyftsubset;fonttools"
        "zopfli;zopfli" "rsvg-convert;librsvg2-bin")
    list(GET _tool 0 _program)
    list(GET _tool 1 _package)
    string(MAKE_C_IDENTIFIER "DOTWEAVE_${_program}" _var)
    string(TOUPPER "${_var}" _var)
    find_program(${_var} ${_program})
    if(NOT ${_var})
        message(FATAL_ERROR "${_program} not found: install the Debian package ${_package}")
    endif()
endforeach()

# Links `target` as the page's program (in program/): IndexedDB file system and the hooks the
# page and its test call; then the site around it (target dotweave_site, in site/).
function(dotweave_web_program target)
    set(_web ${CMAKE_SOURCE_DIR}/src/platform/web)
    set(_hooks _main _dotweave_frame_count _dotweave_work_count _dotweave_work_ms
        _dotweave_state_json _dotweave_files_arrived _dotweave_pictures_waiting)
    string(REPLACE ";" "," _hooks "${_hooks}")
    target_link_options(${target} PRIVATE
        -O2 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -lidbfs.js
        # The page writes the first files (and the saved data) while the program compiles.
        -sIMPORTED_MEMORY=1
        -sEXPORTED_FUNCTIONS=${_hooks} -sEXPORTED_RUNTIME_METHODS=UTF8ToString
        # SDL's audio and callbacks call these JS helpers of Emscripten's (its port asks for them).
        # (A file, as their names start with "$", which the shell would expand.)
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_web}/library_funcs.json
        "SHELL:--pre-js ${_web}/pre.js")
    set_target_properties(${target} PROPERTIES SUFFIX ".js"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/program LINK_DEPENDS "${_web}/pre.js")

    # The site is made again on every build: the tool keeps what it shrank in its cache and
    # only swaps the folder once the new one is whole.
    add_custom_target(dotweave_site ALL
        COMMAND ${DOTWEAVE_NODE} ${CMAKE_SOURCE_DIR}/tools/website/build_site.mjs
                --out ${CMAKE_BINARY_DIR}/site --cache ${CMAKE_BINARY_DIR}/site-cache
                --program ${CMAKE_BINARY_DIR}/program --source-assets ${CMAKE_SOURCE_DIR}/assets
                --generated-assets ${DOTWEAVE_HOST_ASSETS} --page ${_web}
                --pictures ${CMAKE_SOURCE_DIR}/assets/src/pictures --pack-key ${DOTWEAVE_PACK_KEY}
                --pngquant ${DOTWEAVE_PNGQUANT} --optipng ${DOTWEAVE_OPTIPNG}
                --pyftsubset ${DOTWEAVE_PYFTSUBSET} --zopfli ${DOTWEAVE_ZOPFLI}
                --rsvg-convert ${DOTWEAVE_RSVG_CONVERT}
        DEPENDS ${target}
        VERBATIM)
endfunction()
