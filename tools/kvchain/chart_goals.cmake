# The colour chart of every colour table through the whole chain, read off the printer's preview,
# held to the calibration's goals: mean CIEDE2000 <= 3, largest <= 6, every neutral patch's |a*|
# and |b*| <= 2. Media 1 and 2 print through the glossy table, media 3 through the matte one; the
# photo mode and 720 x 360 (where the gray balance is fitted too).
#   cmake -DKVCHAIN=<kvchain> -P chart_goals.cmake
if(NOT KVCHAIN)
  message(FATAL_ERROR "chart_goals: -DKVCHAIN=<kvchain> is needed")
endif()
set(failed 0)
foreach(media 1 2 3)
  foreach(mode 112 64)
    execute_process(COMMAND ${KVCHAIN} --chart --measure --blocks builder --mode ${mode} --colour 3 --media ${media}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    string(REGEX MATCH "mean dE00 ([0-9.]+), max dE00 ([0-9.]+), neutrals' largest \\|a\\*\\|/\\|b\\*\\| ([0-9.]+)" line "${out}")
    if(NOT rc EQUAL 0 OR NOT line)
      message(SEND_ERROR "media ${media}, mode ${mode}: no chart figures (exit ${rc}): ${err}${out}")
      set(failed 1)
      continue()
    endif()
    set(mean ${CMAKE_MATCH_1})
    set(max ${CMAKE_MATCH_2})
    set(neutral ${CMAKE_MATCH_3})
    message(STATUS "media ${media}, mode ${mode}: mean dE00 ${mean}, max dE00 ${max}, neutrals' largest |a*|/|b*| ${neutral}")
    if(mean GREATER 3.0 OR max GREATER 6.0 OR neutral GREATER 2.0)
      message(SEND_ERROR "media ${media}, mode ${mode} misses the goals:\n${out}")
      set(failed 1)
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "the chart misses the calibration's goals")
endif()
