# Helpers shared by every CMakeLists of the set.

# vornel_module(NAME DIR DEPS...): a static library (PIC) of every .cpp in DIR.
function(vornel_module name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  file(GLOB _hdrs CONFIGURE_DEPENDS "${dir}/*.h")
  if(NOT _srcs)
    # A module without sources yet still is a library others can link.
    set(_empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${_empty}" "// empty module\n")
    set(_srcs "${_empty}")
  endif()
  add_library(${name} STATIC ${_srcs} ${_hdrs})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# The time a test of the suite may run (CTest's TIMEOUT of each).
set(VORNEL_TEST_TIMEOUT 300)

# vornel_test(NAME SOURCES... LIBS libs...): a GoogleTest executable run by CTest
# under the offscreen platform; the tests of a suite whose name ends in "OnXServer" run on
# an X server of their own instead (Xvfb, started by the test program's main).
function(vornel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} vafx_test_main GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    VORNEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VORNEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*OnXServer.*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "VORNEL_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}"
               TIMEOUT ${VORNEL_TEST_TIMEOUT})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "*OnXServer.*"
    PROPERTIES ENVIRONMENT "VORNEL_TEST_XSERVER=1"
               ENVIRONMENT_MODIFICATION "VORNEL_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}"
               TIMEOUT ${VORNEL_TEST_TIMEOUT})
endfunction()

# vornel_install_made(TARGET <target> DESTINATION <folder> FILES <files>...): files made at build
# time by <target>, installed in <folder> of the set's folder; the target vornel_set builds them.
function(vornel_install_made)
  cmake_parse_arguments(M "" "TARGET;DESTINATION" "FILES" ${ARGN})
  if(NOT M_TARGET OR NOT M_DESTINATION OR NOT M_FILES)
    message(FATAL_ERROR "vornel_install_made: TARGET, DESTINATION and FILES are required")
  endif()
  install(FILES ${M_FILES} DESTINATION ${M_DESTINATION})
  add_dependencies(vornel_set ${M_TARGET})
endfunction()

# Embedding of resource scripts (vornel_add_resources).
include(${CMAKE_CURRENT_LIST_DIR}/VornelResources.cmake)

# A program of the set in one call (vornel_program, vornel_program_resources).
include(${CMAKE_CURRENT_LIST_DIR}/VornelProgram.cmake)
