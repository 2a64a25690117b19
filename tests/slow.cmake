# Program tests that take more than a few seconds (label "slow"), in their own
# test program so that the label covers them alone: the viewer under a flood
# of surfaces.
if(TARGET zviewer AND TARGET controller_sim)
  add_executable(test_zviewer_slow ${CMAKE_CURRENT_SOURCE_DIR}/ZVIEWER_LINUX/slow/lx_flood_program_test.cpp)
  target_link_libraries(test_zviewer_slow PRIVATE ${ZV_HEADLESS_LIBRARIES} GTest::gtest_main)
  target_include_directories(test_zviewer_slow PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_compile_definitions(test_zviewer_slow PRIVATE ZV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(test_zviewer_slow zviewer)
  add_test(NAME surface_flood_program COMMAND test_zviewer_slow)
  set_tests_properties(surface_flood_program PROPERTIES LABELS slow TIMEOUT 300)
endif()
