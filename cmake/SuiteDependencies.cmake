# Every outside library the suite builds against, found once for all modules.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread filesystem system regex date_time)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# ICU: the XML document's code pages that glibc's iconv has no converter for.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)

# Debian's TinyXML 2.6 ships no CMake or pkg-config file; it is built with
# TIXML_USE_STL, so every user must define it too.
find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(TinyXML::TinyXML UNKNOWN IMPORTED)
set_target_properties(TinyXML::TinyXML PROPERTIES
  IMPORTED_LOCATION ${TINYXML_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${TINYXML_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS TIXML_USE_STL)

if(SUITE_BUILD_TESTS OR SUITE_BUILD_BENCH)
  find_package(GTest REQUIRED)
  # cpp-httplib: stand-in servers and tests use it.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(SUITE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
