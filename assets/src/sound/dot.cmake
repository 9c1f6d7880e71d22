# dot.mp3: a bright chime when a pipe reaches its partner, two bell notes rising a fifth.
include(${CMAKE_CURRENT_LIST_DIR}/synth.cmake)

# A bell: the note, its octave and a faint twelfth, decaying away.
function(bell note seconds out)
    note_semitones(${note} _n)
    math(EXPR _octave "${_n} + 12")
    math(EXPR _twelfth "${_n} + 19")
    set(${out} synth ${seconds} sine %${_n} synth ${seconds} sine mix %${_octave}
        synth ${seconds} sine mix %${_twelfth} fade q 0.004 ${seconds} ${seconds} PARENT_SCOPE)
endfunction()

bell(E6 0.14 _first)
bell(B6 0.7 _second)
render_chains(${WORK_DIR}/chime.wav ${_first} : ${_second})
run_sox(${WORK_DIR}/chime.wav ${WORK_DIR}/chime_room.wav pad 0 0.3 reverb 30 50 60 gain -n -3)
encode_mp3(${WORK_DIR}/chime_room.wav ${OUTPUT} -b 96)
