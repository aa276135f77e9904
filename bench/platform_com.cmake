# The component layer: a dispatch call by number against a direct virtual
# call, and an event from another thread against a raw cross-thread post.
if(TARGET vxt_com)
  foreach(name platform_com_invoke_bench platform_com_event_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE vxt_com benchmark::benchmark Threads::Threads)
    # counting_new.h
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform/testing)
  endforeach()
endif()
