# The windows around the tree list: flat header, info and tool bars, rename
# edit, drag and drop. Their tests are the widgets' (label mls_widgets).
set(mls_kit_windows_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(medialib_support PRIVATE
  ${mls_kit_windows_dir}/src/drag_drop.cpp
  ${mls_kit_windows_dir}/src/panel_menus.cpp
  ${mls_kit_windows_dir}/src/tree_drop_rule.cpp)
target_include_directories(medialib_support PUBLIC ${mls_kit_windows_dir}/include)
