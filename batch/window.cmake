# The batch window, on Qt: included from the top level once Qt has been found. Its form
# frmBatch.ui becomes ui_frmBatch.h, which frmBatch.h includes: that folder is public.
add_library(batch STATIC
  ${CMAKE_CURRENT_LIST_DIR}/frmBatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmBatch.ui
  ${CMAKE_CURRENT_LIST_DIR}/source_list_box.cpp
)
set_target_properties(batch PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(batch PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/batch_autogen/include)
target_link_libraries(batch PUBLIC batch_core app platform PRIVATE vellumine_options)
