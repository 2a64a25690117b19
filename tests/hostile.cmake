# Hostile controllers and a hostile disk (label "hostile"): the real viewer
# program against misbehaving peers and cache folders, one test per case of
# tests/hostile/hostile.py, each with its exit code, time, memory and message.
find_package(Python3 COMPONENTS Interpreter)
if(TARGET zviewer AND TARGET zcontroller-sim AND Python3_FOUND)
  set(driver ${CMAKE_CURRENT_SOURCE_DIR}/hostile/hostile.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${driver})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${driver} --list OUTPUT_VARIABLE cases)
  # Sanitizer builds run slower and map more memory.
  set(scale 1)
  if(ZV_SANITIZE OR ZV_TSAN)
    set(scale 3)
  endif()
  foreach(case ${cases})
    add_test(NAME hostile.${case}
             COMMAND ${Python3_EXECUTABLE} ${driver} --zviewer $<TARGET_FILE:zviewer>
                     --sim $<TARGET_FILE:zcontroller-sim> --scale ${scale} ${case})
    set_tests_properties(hostile.${case} PROPERTIES LABELS hostile TIMEOUT 120 SKIP_RETURN_CODE 77)
  endforeach()
endif()
