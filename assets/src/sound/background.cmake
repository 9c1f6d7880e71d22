# background.mp3: the main menu's tune, a little over two minutes in C major at 100 beats a
# minute. A melody (soft triangle), a plucked arpeggio, a sine bass and a quiet pad, each
# rendered as one track of note chains, then mixed with a touch of reverb.
include(${CMAKE_CURRENT_LIST_DIR}/synth.cmake)

set(EIGHTH_MS 300)  # a bar is eight eighths
set(EIGHTH 0.3)
set(TAIL_MS 4000)  # the reverb rings on after the last bar

# Chords: four tones for the arpeggio, three for the pad, and the bass root.
set(ARP_C C4 G4 C5 E5)
set(ARP_Am A3 E4 A4 C5)
set(ARP_F F3 C4 F4 A4)
set(ARP_G G3 D4 G4 B4)
set(ARP_Em E3 B3 E4 G4)
set(ARP_Dm D3 A3 D4 F4)
set(PAD_C C4 E4 G4)
set(PAD_Am A3 C4 E4)
set(PAD_F F3 A3 C4)
set(PAD_G G3 B3 D4)
set(PAD_Em E3 G3 B3)
set(PAD_Dm D3 F3 A3)
set(BASS_C C3)
set(BASS_Am A2)
set(BASS_F F2)
set(BASS_G G2)
set(BASS_Em E2)
set(BASS_Dm D3)
set(ARP_PATTERN 0 1 2 3 2 1 2 1)

# Phrases: four bars each, a chord per bar; melody notes as NOTE:EIGHTHS, "r" a rest.
set(PROGRESSION_HOME C Am F G)
set(PROGRESSION_AWAY F G Em Am)
set(PROGRESSION_CADENCE Dm G C C)
set(PROGRESSION_END F G C C)

set(MELODY_REST r:8 r:8 r:8 r:8)
set(MELODY_A1 E5:2 G5:2 A5:1 G5:1 E5:2  C5:2 E5:2 D5:4  C5:2 A4:2 C5:1 D5:1 F5:2  E5:2 D5:2 B4:2 G4:2)
set(MELODY_A2 E5:2 G5:2 C6:2 B5:1 A5:1  G5:2 E5:2 A5:4  A5:2 G5:1 F5:1 E5:2 D5:2  D5:2 E5:1 D5:1 B4:2 D5:2)
set(MELODY_B1 A5:3 G5:1 F5:2 A5:2  G5:3 F5:1 D5:2 B4:2  E5:2 G5:2 B5:2 G5:2  A5:4 E5:4)
set(MELODY_B2 F5:2 E5:2 D5:2 A4:2  B4:2 D5:2 G5:2 F5:2  E5:4 G5:2 E5:2  C5:6 r:2)
set(MELODY_C1 C6:2 A5:2 F5:2 A5:2  B5:2 G5:2 D5:2 G5:2  B5:2 G5:2 E5:2 G5:1 A5:1  C6:4 A5:4)
set(MELODY_C2 A5:2 C6:2 A5:2 F5:2  G5:2 B5:2 D6:2 B5:2  C6:4 G5:2 E5:2  C5:6 r:2)
set(MELODY_OUTRO r:8 r:8 E5:4 G5:4 C6:8)

# The form: progression and melody of each four-bar phrase, in order (56 bars, 134.4 s).
set(FORM
    HOME:REST HOME:A1 HOME:A2 AWAY:B1 CADENCE:B2 HOME:A1 HOME:A2 AWAY:C1 END:C2
    HOME:A1 HOME:A2 AWAY:B1 CADENCE:B2 END:OUTRO)

set(melody)
set(arp)
set(pad)
set(bass)

# Appends one effect chain to a track list, with the ":" that separates chains.
macro(add_chain track)
    if(${track})
        list(APPEND ${track} :)
    endif()
    list(APPEND ${track} ${ARGN})
endmacro()

# Milliseconds as sox's decimal seconds.
function(seconds_from_ms milli out)
    math(EXPR _whole "${milli} / 1000")
    math(EXPR _frac "${milli} % 1000")
    string(LENGTH "${_frac}" _len)
    if(_len EQUAL 1)
        set(_frac "00${_frac}")
    elseif(_len EQUAL 2)
        set(_frac "0${_frac}")
    endif()
    set(${out} "${_whole}.${_frac}" PARENT_SCOPE)
endfunction()

foreach(phrase ${FORM})
    string(REPLACE ":" ";" _parts ${phrase})
    list(GET _parts 0 _progression)
    list(GET _parts 1 _melody)
    foreach(chord ${PROGRESSION_${_progression}})
        foreach(i ${ARP_PATTERN})
            list(GET ARP_${chord} ${i} _note)
            note_semitones(${_note} _n)
            add_chain(arp synth ${EIGHTH} pluck %${_n} fade q 0.005 ${EIGHTH} 0.08)
        endforeach()
        set(_pad_chain)
        set(_combine)
        foreach(_note ${PAD_${chord}})
            note_semitones(${_note} _n)
            list(APPEND _pad_chain synth 2.4 sine ${_combine} %${_n})
            set(_combine mix)
        endforeach()
        add_chain(pad ${_pad_chain} fade h 0.5 2.4 0.7)
        note_semitones(${BASS_${chord}} _n)
        math(EXPR _fifth "${_n} + 7")
        add_chain(bass synth 1.2 sine %${_n} fade h 0.03 1.2 0.5)
        add_chain(bass synth 1.2 sine %${_fifth} fade h 0.03 1.2 0.5)
    endforeach()
    foreach(_step ${MELODY_${_melody}})
        string(REPLACE ":" ";" _step ${_step})
        list(GET _step 0 _note)
        list(GET _step 1 _eighths)
        math(EXPR _milli "${_eighths} * ${EIGHTH_MS}")
        seconds_from_ms(${_milli} _seconds)
        if(_note STREQUAL "r")
            add_chain(melody synth ${_seconds} sine 100 vol 0)
        else()
            note_semitones(${_note} _n)
            math(EXPR _octave "${_n} + 12")
            add_chain(melody synth ${_seconds} triangle %${_n} synth ${_seconds} sine mix %${_octave}
                      fade q 0.02 ${_seconds} ${_seconds})
        endif()
    endforeach()
endforeach()

render_chains(${WORK_DIR}/melody.wav ${melody})
render_chains(${WORK_DIR}/arp_bright.wav ${arp})
# The plucked strings start with a burst of noise; soften it.
run_sox(${WORK_DIR}/arp_bright.wav ${WORK_DIR}/arp.wav lowpass 3500)
render_chains(${WORK_DIR}/pad.wav ${pad})
render_chains(${WORK_DIR}/bass.wav ${bass})
# Mixed with headroom for the reverb, then brought up to full level in a second pass (sox's
# normalising gain cannot share a chain with pad). Mixed input has no known length, so the
# fade-out is placed by the computed length rather than from the end.
list(LENGTH FORM _phrases)
math(EXPR _length_ms "${_phrases} * 32 * ${EIGHTH_MS} + ${TAIL_MS}")
seconds_from_ms(${_length_ms} _length)
seconds_from_ms(${TAIL_MS} _tail)

run_sox(-m -v 0.55 ${WORK_DIR}/melody.wav -v 0.5 ${WORK_DIR}/arp.wav -v 0.22 ${WORK_DIR}/pad.wav
        -v 0.45 ${WORK_DIR}/bass.wav ${WORK_DIR}/mix.wav
        gain -6 pad 0 ${_tail} reverb 35 50 70 fade h 1.5 ${_length} ${_tail})
run_sox(${WORK_DIR}/mix.wav ${WORK_DIR}/tune.wav gain -n -2)
# Variable rate at 22 kHz: the tune has next to nothing above 8 kHz (45 dB down), and the file
# is half the size of a fixed 64 kbit/s one while its samples stay closer to the source's.
encode_mp3(${WORK_DIR}/tune.wav ${OUTPUT} -V 9 --resample 22.05)
