# The platform's readers of its own file formats (a hive or a link file may
# be damaged or made by anyone): the hive loader and the shell-link reader.
suite_add_fuzzer(platform_registry_hive_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_registry_hive_fuzz.cpp LIBS vxt_platform)
target_include_directories(platform_registry_hive_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/platform/src)
# The shell-link format lives with the component layer.
suite_add_fuzzer(platform_shell_link_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_shell_link_fuzz.cpp LIBS vxt_com)
target_include_directories(platform_shell_link_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/platform/com/src)
# The platform base's parser of outside input: INI files.
suite_add_fuzzer(platform_ini_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_ini_fuzz.cpp
                 LIBS vxt_platform)
