# The build's check of the syllable rows: the real rows pass, and each kind of
# damage stops the generation.
#
#   cmake -DROWS=<rows file> -DSCRIPT=<pinyin_ranges.cmake> -DHEADER=<header>
#         -DWORK=<scratch folder> -P pinyin_rows_check_test.cmake

file(READ "${ROWS}" good)
file(MAKE_DIRECTORY "${WORK}")

function(run_generator name text expect_success)
  file(WRITE "${WORK}/${name}.txt" "${text}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROWS=${WORK}/${name}.txt -DOUTPUT=${WORK}/${name}.cpp
            -DHEADER=${HEADER} -P ${SCRIPT}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(expect_success AND NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: the rows were refused: ${errors}")
  elseif(NOT expect_success AND result EQUAL 0)
    message(FATAL_ERROR "${name}: damaged rows were accepted")
  endif()
endfunction()

run_generator(good "${good}" TRUE)

string(REPLACE "ai B0A3\n" "" missing_row "${good}")
run_generator(missing_row "${missing_row}" FALSE)
run_generator(extra_row "${good}zzz D7F9\n" FALSE)
string(REPLACE "ai B0A3\nan B0B0\n" "an B0B0\nai B0A3\n" swapped "${good}")
run_generator(not_ascending "${swapped}" FALSE)
string(REPLACE "an B0B0\n" "an B0A3\n" repeated_code "${good}")
run_generator(repeated_code "${repeated_code}" FALSE)
string(REPLACE "ai B0A3\n" "a B0A3\n" repeated_syllable "${good}")
run_generator(repeated_syllable "${repeated_syllable}" FALSE)
string(REPLACE "zhuang D7AE\n" "zhuangg D7AE\n" long_syllable "${good}")
run_generator(long_syllable "${long_syllable}" FALSE)
string(REPLACE "a B0A1\n" "a B0A2\n" late_start "${good}")
run_generator(late_start "${late_start}" FALSE)
string(REPLACE "zuo D7F2\n" "zuo D7FA\n" beyond_end "${good}")
run_generator(beyond_end "${beyond_end}" FALSE)
string(REPLACE "ai B0A3\n" "Ai B0A3\n" upper_case "${good}")
run_generator(upper_case "${upper_case}" FALSE)
