# Helpers that keep the per-directory CMake files short: sources are found by
# globbing, so adding a file to a subsystem never needs a build-file edit.

set(ZV_LIBRARIES "" CACHE INTERNAL "engine libraries, lowest first")

# zv_add_library(name dir... [USES lib...]) builds every .cpp/.c in the given
# directories into a static library.
# - Without USES it is a library of the portable engine: it links every engine
#   library declared before it and joins ZV_LIBRARIES.
# - With USES (platform layers, tools) it links exactly those libraries and
#   stays out of ZV_LIBRARIES, so no engine library ever links it: the engine
#   reaches the platform only through the services the application installs.
function(zv_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  set(sources "")
  set(includes "")
  foreach(dir ${arg_UNPARSED_ARGUMENTS})
    list(APPEND includes ${CMAKE_SOURCE_DIR}/${dir})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  # "USES" with nothing after it: a library that links no other.
  if(DEFINED arg_USES OR "USES" IN_LIST arg_KEYWORDS_MISSING_VALUES)
    set(own_links TRUE)
    set(below ${arg_USES})
  else()
    set(own_links FALSE)
    set(below ${ZV_LIBRARIES})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${includes})
  target_link_libraries(${name} ${scope} ${below} Threads::Threads)
  # Per-library extra dependencies live beside the sources, e.g. pkg-config lookups.
  foreach(dir ${arg_UNPARSED_ARGUMENTS})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/deps.cmake)
      include(${CMAKE_SOURCE_DIR}/${dir}/deps.cmake)
    endif()
  endforeach()
  if(NOT own_links)
    list(APPEND below ${name})
    set(ZV_LIBRARIES ${below} CACHE INTERNAL "engine libraries, lowest first")
  endif()
endfunction()
