# vrn_library(<name> <folder>... [EXCLUDE <folder>...] [USES <library>...])
#
# The library vrn_<name> from the .cpp files of each folder (relative to the
# source root) and of the folders inside it, minus the folders named after
# EXCLUDE (layers of their own). It links the libraries after USES and nothing
# else; they must be of lower layers (docs/architecture.md). A part without
# sources (a header-only core) is an INTERFACE library.
function(vrn_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE;USES")
  set(_src "")
  foreach(folder ${arg_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND _src ${_found})
  endforeach()
  foreach(folder ${arg_EXCLUDE})
    list(FILTER _src EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/")
  endforeach()
  if(_src)
    add_library(vrn_${name} STATIC ${_src})
    target_include_directories(vrn_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vrn_${name} PUBLIC ${arg_USES})
    # The emulator's hot paths are tested under the sanitizers too; keep them
    # optimised there so the long CPU and VIC-II tests stay quick.
    target_compile_options(vrn_${name} PRIVATE $<$<CONFIG:Debug>:-O1>)
  else()
    add_library(vrn_${name} INTERFACE)
    target_include_directories(vrn_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vrn_${name} INTERFACE ${arg_USES})
  endif()
endfunction()
