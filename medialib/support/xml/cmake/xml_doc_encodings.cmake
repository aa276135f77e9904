# Writes the encoding-name table of CXmlDoc's files:
#   cmake -DINPUT=<names.txt> -DOUTPUT=<file.inc> -P xml_doc_encodings.cmake
# Each line "name codepage" of the input becomes {u"name", codepage}, in order.
file(STRINGS ${INPUT} lines)
set(entries "")
set(count 0)
foreach(line ${lines})
  if(NOT line MATCHES "^([^ ]+) ([0-9]+)$")
    message(FATAL_ERROR "bad line in ${INPUT}: ${line}")
  endif()
  string(APPEND entries "    {u\"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_2}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(NOT count EQUAL 254)
  message(FATAL_ERROR "expected 254 encoding names, found ${count}")
endif()
file(WRITE ${OUTPUT}.tmp "// Generated from xml_doc_encodings.txt; do not edit.\n${entries}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
