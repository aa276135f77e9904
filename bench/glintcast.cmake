# Glintcast's painting passes: the child region builder against one pass
# over the raw pixels finding the same runs, and the pop-up alpha pass
# against copying its two images.
if(TARGET glintcast_core)
  foreach(name glintcast_region_bench glintcast_alpha_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE glintcast_core benchmark::benchmark)
  endforeach()
endif()
