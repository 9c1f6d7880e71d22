# clear.mp3: the level is cleared, a quick rising run of bells up a major chord to the octave,
# the last left to ring; brighter and longer than the chime of one pipe joined (dot.mp3).
include(${CMAKE_CURRENT_LIST_DIR}/synth.cmake)

bell(C6 0.09 _first)
bell(E6 0.09 _second)
bell(G6 0.09 _third)
bell(C7 0.8 _last)
render_chains(${WORK_DIR}/clear.wav ${_first} : ${_second} : ${_third} : ${_last})
run_sox(${WORK_DIR}/clear.wav ${WORK_DIR}/clear_room.wav pad 0 0.3 reverb 30 50 60 gain -n -3)
encode_mp3(${WORK_DIR}/clear_room.wav ${OUTPUT} -b 96)
