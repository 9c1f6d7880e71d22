# dot.mp3: a bright chime when a pipe reaches its partner, two bell notes rising a fifth.
include(${CMAKE_CURRENT_LIST_DIR}/synth.cmake)

bell(E6 0.14 _first)
bell(B6 0.7 _second)
render_chains(${WORK_DIR}/chime.wav ${_first} : ${_second})
run_sox(${WORK_DIR}/chime.wav ${WORK_DIR}/chime_room.wav pad 0 0.3 reverb 30 50 60 gain -n -3)
encode_mp3(${WORK_DIR}/chime_room.wav ${OUTPUT} -b 96)
