# Writes the character entity table of CXmlDoc's reference decoding:
#   cmake -DOUTPUT=<file.inc> -DENTITY_DIR=<folder of the HTML 4.01 DTD> -P xml_doc_entities.cmake
# Each "<!ENTITY name CDATA "&#N;" ..." line of the three entity sets
# becomes {u"name", N}; "apos" is added, as XML has it.
set(entries "    {u\"apos\", 39},\n")
set(count 1)
foreach(file HTMLlat1.ent HTMLsymbol.ent HTMLspecial.ent)
  file(STRINGS ${ENTITY_DIR}/${file} lines REGEX "^<!ENTITY ")
  foreach(line ${lines})
    if(line MATCHES "^<!ENTITY +([A-Za-z0-9]+) +CDATA +\"&#([0-9]+);\"")
      string(APPEND entries "    {u\"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_2}},\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()
if(NOT count EQUAL 253)
  message(FATAL_ERROR "expected 252 entity names and apos, found ${count}")
endif()
file(WRITE ${OUTPUT}.tmp "// Generated from the HTML 4.01 entity sets; do not edit.\n${entries}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
