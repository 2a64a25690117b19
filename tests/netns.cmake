# Remote access across real NAT routers in network namespaces (label
# "netns"; needs root and iptables, skips with the reason otherwise): the
# simulator programs run inside the namespaces.
if(TARGET zdiscovery-sim AND TARGET zcontroller-sim AND TARGET zviewer)
  add_executable(test_remote_netns ${CMAKE_CURRENT_SOURCE_DIR}/netns/remote_nat_test.cpp)
  target_link_libraries(test_remote_netns PRIVATE ${ZV_HEADLESS_LIBRARIES} GTest::gtest_main)
  target_include_directories(test_remote_netns PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_compile_definitions(test_remote_netns PRIVATE ZV_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                                       ZV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(test_remote_netns zdiscovery-sim zcontroller-sim zviewer)
  gtest_discover_tests(test_remote_netns DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS "netns")
endif()
