# One library target per folder. Sources are picked up by glob so that a folder only adds files.
# EXCLUDE names subfolders that are targets of their own (a window folder beside its engine).
set(ORV_WARNINGS -Wall -Wextra)

function(orv_library target dir)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
  foreach(escluso ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${escluso}/")
  endforeach()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    if(ARG_SHARED)
      add_library(${target} SHARED ${srcs})
    else()
      add_library(${target} STATIC ${srcs})
    endif()
    target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
    # Ninja reruns moc only for headers it already knows: when the folder's file list changes,
    # drop moc's timestamp so that a newly added header is seen too.
    string(REPLACE ";" "\n" listed "${srcs}")
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
    set(previous "")
    if(EXISTS ${list_file})
      file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL listed)
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
      file(WRITE ${list_file} "${listed}")
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per folder of tests/, every TEST registered with CTest. FIXTURES names the
# CTest fixtures its tests require (the template databases they copy).
function(orv_test_folder name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;FIXTURES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${name} PRIVATE ${ORV_WARNINGS})
  target_compile_definitions(${name} PRIVATE
      ORV_TEST_DATA="${dir}/data" ORV_REFDATA="${PROJECT_SOURCE_DIR}/tests/refdata"
      ORV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  target_link_libraries(${name} PRIVATE orv_testsupport ${ARG_DEPS})
  set(proprieta ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_FIXTURES)
    list(APPEND proprieta FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  # Parameter values stay out of the test names: printed values hold blanks and numbers that
  # tools reading CTest's output take for the name's end and the test's time.
  gtest_discover_tests(${name} PROPERTIES ${proprieta} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()
