# Button.mp3: a soft click, a short wooden "tock" with a breath of filtered noise.
include(${CMAKE_CURRENT_LIST_DIR}/synth.cmake)

render_chains(${WORK_DIR}/tock.wav synth 0.07 sine 1320 synth 0.07 sine mix 660
              fade q 0.002 0.07 0.066 vol 0.5)
render_chains(${WORK_DIR}/breath.wav synth 0.07 pinknoise fade q 0.001 0.07 0.068
              lowpass 2400 vol 0.25)
run_sox(-m ${WORK_DIR}/tock.wav ${WORK_DIR}/breath.wav ${WORK_DIR}/click.wav pad 0 0.05 gain -n -6)
encode_mp3(${WORK_DIR}/click.wav ${OUTPUT} -b 96)
