# The windows around the tree list: flat header, info and tool bars, rename
# edit, drag and drop. Their tests are the widgets' (label mls_widgets).
target_sources(medialib_support PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/drag_drop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/flat_header_ctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/kit_skin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/panel_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/rename_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tree_drop_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tree_drop_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tree_list_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tree_list_panel.cpp)
