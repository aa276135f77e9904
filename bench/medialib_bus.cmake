# The message bus (media-library services): a progress request to buspeer
# and back against a raw socket ping-pong of the same bytes between the
# same processes; a progress exchange within the process against a direct
# call of its responder.
if(TARGET medialib_services AND TARGET deroz_standin)
  foreach(name medialib_bus_roundtrip_bench medialib_bus_inprocess_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_include_directories(${name} PRIVATE
      ${PROJECT_SOURCE_DIR}/medialib/services/bus/tests ${PROJECT_SOURCE_DIR}/standins/bus/include)
    target_link_libraries(${name} PRIVATE medialib_services benchmark::benchmark Threads::Threads)
    add_dependencies(${name} deroz_standin buspeer)
  endforeach()
endif()
