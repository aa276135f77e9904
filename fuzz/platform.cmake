# The platform's readers of its own file formats (a hive or a link file may
# be damaged or made by anyone): the hive loader and the shell-link reader.
foreach(name platform_registry_hive_fuzz platform_shell_link_fuzz)
  suite_add_fuzzer(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS vxt_platform)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/src)
endforeach()
# The platform base's parser of outside input: INI files.
suite_add_fuzzer(platform_ini_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_ini_fuzz.cpp
                 LIBS vxt_platform)
