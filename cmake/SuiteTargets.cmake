# Helpers every module uses to declare deliverables and tests.
#
# Build tree: every program and library lands in ${CMAKE_BINARY_DIR}/bin, so
# tests find the deliverables beside them. Install tree: the application
# folder as the host has it (programs and libraries at the top, language/ and
# media/ below).

set(SUITE_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SUITE_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SUITE_BIN_DIR})
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")

# suite_deliverable(<target> FILE <installed file name> [DESTINATION <folder>])
# Gives a program or shared library the installed name it keeps on Windows
# (Skylift.exe, Panelkit.dll ...) and installs it into the application folder.
# Libraries export only what they mark visible.
function(suite_deliverable target)
  cmake_parse_arguments(ARG "" "FILE;DESTINATION" "" ${ARGN})
  if(NOT ARG_FILE)
    message(FATAL_ERROR "suite_deliverable(${target}) needs FILE")
  endif()
  get_filename_component(stem ${ARG_FILE} NAME_WLE)
  get_filename_component(ext ${ARG_FILE} LAST_EXT)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${stem} PREFIX "" SUFFIX ${ext})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set_target_properties(${target} PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  if(NOT ARG_DESTINATION)
    set(ARG_DESTINATION .)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${ARG_DESTINATION}
                            LIBRARY DESTINATION ${ARG_DESTINATION})
endfunction()

# suite_support_library(<target>) installs one of our own shared support
# libraries (the platform layer) beside the programs.
function(suite_support_library target)
  install(TARGETS ${target} LIBRARY DESTINATION .)
endfunction()

# suite_system_file(<target> FILE <file name>) names a library of the
# platform layer that stands for a file of the Windows system folder
# (WMVCORE.DLL), which the deliverables load from C:\Windows\system32. It
# is no deliverable: the default install leaves it out, and the component
# `system` installs it into Windows/system32 below the prefix, which is the
# system root the programs run with:
#   cmake --install build/debug --component system --prefix "$VXT_ROOT/c"
function(suite_system_file target)
  cmake_parse_arguments(ARG "" "FILE" "" ${ARGN})
  get_filename_component(stem ${ARG_FILE} NAME_WLE)
  get_filename_component(ext ${ARG_FILE} LAST_EXT)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${stem} PREFIX "" SUFFIX ${ext}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${target} LIBRARY DESTINATION Windows/system32
          COMPONENT system EXCLUDE_FROM_ALL)
endfunction()

# suite_add_gtest(<target> LABEL <label>... SOURCES ... [LIBS ...] [PROPERTIES ...])
# One test program per module area. Each test case runs in its own process
# (gtest_discover_tests), and the suite's test main gives each process a
# fresh temporary root, so process-wide state never leaks between cases.
function(suite_add_gtest target)
  cmake_parse_arguments(ARG "" "" "LABEL;SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE vxt_test_main GTest::gtest GTest::gmock ${ARG_LIBS})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
  # The labels are set by a script ctest runs after the discovery, on the
  # list of tests it made: a value given to gtest_discover_tests above
  # reaches the tests split into words, so a list of labels would keep
  # only its first.
  set(labels_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${labels_script}"
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${ARG_LABEL}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_script}")
endfunction()

# suite_add_gtest_files(LABEL <label> PREFIX <prefix> [LIBS ...] [FOLDER <dir>])
# One test program per tests/*_test.cpp file of the calling module (or per
# *_test.cpp in FOLDER), so a module's areas build and fail apart.
function(suite_add_gtest_files)
  cmake_parse_arguments(ARG "" "LABEL;PREFIX;FOLDER" "LIBS;PROPERTIES" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB test_files CONFIGURE_DEPENDS ${ARG_FOLDER}/*_test.cpp)
  foreach(file ${test_files})
    get_filename_component(name ${file} NAME_WE)
    suite_add_gtest(${ARG_PREFIX}_${name} LABEL ${ARG_LABEL} SOURCES ${file}
                    LIBS ${ARG_LIBS} PROPERTIES ${ARG_PROPERTIES})
  endforeach()
endfunction()

# suite_add_hardening_tests(LABEL <label> PREFIX <prefix> [LIBS ...])
# Called from a module's tests/hardening/CMakeLists.txt: one test program
# per *_test.cpp there, labelled with the module's label and `hardening`
# (the folder's own label).
macro(suite_add_hardening_tests)
  set_property(DIRECTORY PROPERTY LABELS hardening)
  suite_add_gtest_files(${ARGN} FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
endmacro()
