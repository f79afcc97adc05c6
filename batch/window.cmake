# The batch window, on Qt: included from the top level once Qt has been found.
add_library(batch STATIC ${CMAKE_CURRENT_LIST_DIR}/frmBatch.cpp)
set_target_properties(batch PROPERTIES AUTOMOC ON)
target_include_directories(batch PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(batch PUBLIC batch_core app platform PRIVATE vellumine_options)
