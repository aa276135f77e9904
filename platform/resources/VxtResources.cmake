# Resources per module: `vxt_target_resources(<target> <TYPE> <NAME> <FILE> ...)`
# writes the listed files into the target's ".vxt_resources" ELF section
# (platform/module_resources.h), so the program or library carries them and
# FindResource / LoadString read them from its file.
#
# TYPE is a number (2 bitmap, 5 dialog, 16 version, ...) or a name ("PNG",
# "IMAGE"); NAME a number or a name. Two TYPEs are converted on the way:
#   STRINGS  the FILE is UTF-8 lines "<id> <text>" (\n and \t as escapes);
#            they become string blocks of 16 (NAME is ignored: use 0);
#   ICON     the FILE is an .ico; its images become numbered icons and
#            NAME the icon group that lists them.
# Relative files count from the calling CMakeLists' folder.
function(vxt_target_resources target)
  set(args ${ARGN})
  list(LENGTH args count)
  math(EXPR rest "${count} % 3")
  if(count EQUAL 0 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "vxt_target_resources: TYPE NAME FILE triples expected")
  endif()
  set(command_args)
  set(files)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR n "${i} + 1")
    math(EXPR f "${i} + 2")
    list(GET args ${i} type)
    list(GET args ${n} name)
    list(GET args ${f} file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND command_args "${type}" "${name}" "${file}")
    list(APPEND files "${file}")
  endforeach()
  set(blob "${CMAKE_CURRENT_BINARY_DIR}/${target}.vxt_resources.bin")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.vxt_resources.cpp")
  add_custom_command(OUTPUT "${blob}"
    COMMAND vxt_rescomp "${blob}" ${command_args}
    DEPENDS vxt_rescomp ${files}
    COMMENT "Resources of ${target}"
    VERBATIM)
  file(GENERATE OUTPUT "${source}" CONTENT
"// Generated: the resources of ${target}, in a section of their own.
__asm__(\".pushsection .vxt_resources,\\\"\\\",@progbits\\n\"
        \".incbin \\\"${blob}\\\"\\n\"
        \".popsection\\n\");
")
  target_sources(${target} PRIVATE "${source}")
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${blob}")
endfunction()
