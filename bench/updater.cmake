# Benchmarks of the updater core: downloads from the loopback stand-in
# against curl, descriptor comparison against sort | comm, and the tree copy
# against cp -r.
if(TARGET vxt_updater_core AND TARGET vxt_standin_update_server)
  foreach(name updater_download_bench updater_compare_bench updater_copy_bench
               updater_flat_folder_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE
      vxt_updater_core vxt_standin_update_server benchmark::benchmark Threads::Threads)
  endforeach()
endif()
