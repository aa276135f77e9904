# Turns the syllable rows (one "syllable FIRSTCODE" line each, in table order)
# into the range table of the pinyin keys, and refuses rows that would give a
# wrong table: the count, the order, a repeated or over-long syllable.
#
#   cmake -DROWS=<rows file> -DOUTPUT=<source file> -DHEADER=<pinyin_ranges.h>
#         -P pinyin_ranges.cmake
#
# Every row covers the codes from its first code up to the one before the next
# row's first code; the last row ends at the last level-1 code, 0xD7F9.

cmake_minimum_required(VERSION 3.25)

set(expected_rows 396)
set(first_code 0xB0A1)
set(last_code 0xD7F9)

if(NOT ROWS OR NOT OUTPUT OR NOT HEADER)
  message(FATAL_ERROR "pinyin_ranges.cmake needs -DROWS, -DOUTPUT and -DHEADER")
endif()

file(STRINGS "${ROWS}" lines)
set(syllables)
set(codes)
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  if(NOT line MATCHES "^([a-z]+) ([0-9A-F][0-9A-F][0-9A-F][0-9A-F])$")
    message(FATAL_ERROR "${ROWS}:${line_number}: not a \"syllable FIRSTCODE\" row: '${line}'")
  endif()
  set(syllable "${CMAKE_MATCH_1}")
  math(EXPR code "0x${CMAKE_MATCH_2}" OUTPUT_FORMAT DECIMAL)
  string(LENGTH "${syllable}" letters)
  if(letters GREATER 6)
    message(FATAL_ERROR "${ROWS}:${line_number}: '${syllable}' has more than 6 letters")
  endif()
  if(syllable IN_LIST syllables)
    message(FATAL_ERROR "${ROWS}:${line_number}: '${syllable}' stands in two rows")
  endif()
  if(codes)
    list(GET codes -1 previous)
    if(NOT code GREATER previous)
      message(FATAL_ERROR "${ROWS}:${line_number}: first codes must rise strictly")
    endif()
  elseif(NOT code EQUAL ${first_code})
    message(FATAL_ERROR "${ROWS}:${line_number}: the first row must start at B0A1")
  endif()
  if(code GREATER ${last_code})
    message(FATAL_ERROR "${ROWS}:${line_number}: first code beyond D7F9")
  endif()
  list(APPEND syllables "${syllable}")
  list(APPEND codes "${code}")
endforeach()

list(LENGTH syllables count)
if(NOT count EQUAL expected_rows)
  message(FATAL_ERROR "${ROWS}: ${count} rows, expected ${expected_rows}")
endif()

set(body "")
math(EXPR last_index "${count} - 1")
foreach(index RANGE ${last_index})
  list(GET syllables ${index} syllable)
  list(GET codes ${index} code)
  if(index EQUAL last_index)
    math(EXPR span "${last_code} + 1 - ${code}")
  else()
    math(EXPR next_index "${index} + 1")
    list(GET codes ${next_index} next)
    math(EXPR span "${next} - ${code}")
  endif()
  math(EXPR hex "${code}" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND body "    {${hex}, ${span}, \"${syllable}\"},\n")
endforeach()

get_filename_component(rows_name "${ROWS}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${rows_name} at build time; do not edit.
#include \"${HEADER}\"

const PinYinRange kPinYinRanges[kPinYinRangeCount] = {
${body}};
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
