# vrn_subsystem(name): a static library vrn_<name> from the .cpp files of the
# current folder and the folders inside it (one per chip in machine/). A folder without sources yet gets an empty library so the
# link group stays the same as the tree grows.
function(vrn_subsystem name)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(vrn_${name} STATIC ${_src})
  target_include_directories(vrn_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # The emulator's hot paths are tested under the sanitizers too; keep them
  # optimised there so the long CPU and VIC-II tests stay quick.
  target_compile_options(vrn_${name} PRIVATE $<$<CONFIG:Debug>:-O1>)
endfunction()
