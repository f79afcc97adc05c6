cmake_minimum_required(VERSION 3.25)
# Fails when a *_test.cpp under TESTS_FOLDER is in no test target. BUILT_LIST holds the test
# targets' sources as configured; UNBUILT_FOLDERS names the folders (below TESTS_FOLDER) whose
# tests this configuration leaves out.
file(READ ${BUILT_LIST} built)
file(GLOB_RECURSE found ${TESTS_FOLDER}/*_test.cpp)
set(orphans "")
foreach(source IN LISTS found)
  cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${TESTS_FOLDER} OUTPUT_VARIABLE relative)
  string(REGEX REPLACE "/.*" "" folder "${relative}")
  if(NOT source IN_LIST built AND NOT folder IN_LIST UNBUILT_FOLDERS)
    list(APPEND orphans ${relative})
  endif()
endforeach()
if(orphans)
  list(JOIN orphans "\n  " orphans)
  message(FATAL_ERROR "test sources that no test target builds (add them to their folder's CMakeLists.txt):\n  ${orphans}")
endif()
