# The platform base's parser of outside input: INI files.
suite_add_fuzzer(platform_ini_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_ini_fuzz.cpp
                 LIBS vxt_platform)
