# vrn_program_tests(<define> PROGRAMS <name>... [INCLUDE <folder>...])
#
# A test folder whose tests run small 6502 programs of their own: the test
# executable named by the folder's path (tests/machine/chips ->
# test_machine_chips) from its .cpp files, and each program <name>.asm of
# the folder assembled by 64tass at build time into the folder's build
# directory, whose path the tests get as the string <define>. The sources
# may include .asm files of the folder and of the INCLUDE folders (relative
# to this one); a change to any of them assembles the programs again.
# Without 64tass the programs are not built and the tests skip.
function(vrn_program_tests define)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROGRAMS;INCLUDE")
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" exe ${rel})
  find_program(VRN_64TASS 64tass)
  set(_flags -I ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.asm)
  foreach(folder ${arg_INCLUDE})
    get_filename_component(_dir ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _flags -I ${_dir})
    file(GLOB _more CONFIGURE_DEPENDS ${_dir}/*.asm)
    list(APPEND _sources ${_more})
  endforeach()
  set(_built "")
  if(VRN_64TASS)
    foreach(p ${arg_PROGRAMS})
      set(_prg ${CMAKE_CURRENT_BINARY_DIR}/${p}.prg)
      add_custom_command(OUTPUT ${_prg}
                         COMMAND ${VRN_64TASS} -q ${_flags} -o ${_prg} ${CMAKE_CURRENT_SOURCE_DIR}/${p}.asm
                         DEPENDS ${_sources})
      list(APPEND _built ${_prg})
    endforeach()
  else()
    message(STATUS "64tass missing: the programs of tests/${rel} are skipped")
  endif()
  add_custom_target(${exe}_programs ALL DEPENDS ${_built})

  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${exe} ${_src})
  add_dependencies(test_${exe} ${exe}_programs)
  target_link_libraries(test_${exe} PRIVATE vrn_core vrn_testsupport GTest::gtest_main)
  target_compile_definitions(test_${exe} PRIVATE ${define}="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(test_${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
endfunction()
