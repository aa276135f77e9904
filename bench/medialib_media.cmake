# The media library's local media finder against find, and its tags reader
# against TagLib's own reading.
if(TARGET medialib_services AND TARGET mlsv_media_testing)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BENCH_TAGLIB REQUIRED IMPORTED_TARGET taglib)
  foreach(name medialib_finder_bench medialib_tags_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE mlsv_media_testing medialib_services
      PkgConfig::BENCH_TAGLIB benchmark::benchmark)
    add_dependencies(${name} vxt_wmvcore)
  endforeach()
endif()
