# Helpers shared by the sound recipes (run in script mode: cmake -DSOX=.. -DLAME=.. -DOUTPUT=..
# -DWORK_DIR=.. -P <recipe>.cmake). Every sound is made with sox and encoded with lame; sox runs
# in repeatable mode (-R) so the same recipe gives the same file.

foreach(_var SOX LAME OUTPUT WORK_DIR)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: ${_var} is not set")
    endif()
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR})

set(SAMPLE_RATE 44100)

# A note name (C4, F#3, A5 ...) as sox's "%n": semitones from A4 (440 Hz).
function(note_semitones note out)
    if(NOT note MATCHES "^([A-G])(#?)([0-9])$")
        message(FATAL_ERROR "bad note '${note}'")
    endif()
    set(_base_C -9)
    set(_base_D -7)
    set(_base_E -5)
    set(_base_F -4)
    set(_base_G -2)
    set(_base_A 0)
    set(_base_B 2)
    set(_sharp 0)
    if(CMAKE_MATCH_2)
        set(_sharp 1)
    endif()
    math(EXPR _n "${_base_${CMAKE_MATCH_1}} + ${_sharp} + (${CMAKE_MATCH_3} - 4) * 12")
    set(${out} ${_n} PARENT_SCOPE)
endfunction()

# A bell: the note, its octave and a faint twelfth, decaying away; the effect chain in `out`.
function(bell note seconds out)
    note_semitones(${note} _n)
    math(EXPR _octave "${_n} + 12")
    math(EXPR _twelfth "${_n} + 19")
    set(${out} synth ${seconds} sine %${_n} synth ${seconds} sine mix %${_octave}
        synth ${seconds} sine mix %${_twelfth} fade q 0.004 ${seconds} ${seconds} PARENT_SCOPE)
endfunction()

# Runs sox with the given arguments; stops the build when it fails.
function(run_sox)
    execute_process(COMMAND ${SOX} -R ${ARGN} RESULT_VARIABLE _result ERROR_VARIABLE _error)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "sox failed (${_result}): ${_error}")
    endif()
endfunction()

# Renders effect chains (separated by ":") from silence into a mono WAV file.
function(render_chains wav)
    run_sox(-n -r ${SAMPLE_RATE} -c 1 -b 16 ${wav} ${ARGN})
endfunction()

# Encodes a WAV file as mono MP3 with the given lame rate options (-b KBPS for a fixed bit rate,
# -V N for a variable one), written under a temporary name first so an interrupted build never
# leaves a half-written sound.
function(encode_mp3 wav mp3)
    get_filename_component(_dir ${mp3} DIRECTORY)
    file(MAKE_DIRECTORY ${_dir})
    execute_process(COMMAND ${LAME} --quiet --noreplaygain -m m ${ARGN} ${wav} ${mp3}.tmp
                    RESULT_VARIABLE _result ERROR_VARIABLE _error)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "lame failed (${_result}): ${_error}")
    endif()
    file(RENAME ${mp3}.tmp ${mp3})
endfunction()
