# The stream path against a real camera (label "rtsp"): gst-rtsp-server run
# from tests/support/rtsp_camera.py. The tests skip themselves, saying why,
# where its packages are missing.
file(GLOB ZV_RTSP_LIVE CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/COMMON/RV_RTSP/live/*.cpp)
if(ZV_RTSP_LIVE)
  add_executable(test_rtsp_live ${ZV_RTSP_LIVE})
  target_link_libraries(test_rtsp_live PRIVATE ${ZV_HEADLESS_LIBRARIES} GTest::gtest_main)
  target_include_directories(test_rtsp_live PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_compile_definitions(test_rtsp_live PRIVATE ZV_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(test_rtsp_live DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 180 LABELS rtsp)
endif()

# Camera panes end to end: the headless viewer against the simulated
# controller and the test camera.
file(GLOB ZV_VIDEO_LIVE CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ZVIEWER_LINUX/live/*.cpp)
if(ZV_VIDEO_LIVE)
  add_executable(test_video_live ${ZV_VIDEO_LIVE})
  target_link_libraries(test_video_live PRIVATE zviewer_app GTest::gtest_main)
  target_include_directories(test_video_live PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_compile_definitions(test_video_live PRIVATE ZV_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(test_video_live DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 240 LABELS rtsp)
endif()
