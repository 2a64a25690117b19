# The demo's camera serves RTSP with gst-rtsp-server when it is there at build
# time; without it the demo's Camera page says so.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_DEMO_RTSP_SERVER IMPORTED_TARGET GLOBAL gstreamer-rtsp-server-1.0)
if(ZV_DEMO_RTSP_SERVER_FOUND)
  target_link_libraries(${name} PRIVATE PkgConfig::ZV_DEMO_RTSP_SERVER)
  target_compile_definitions(${name} PRIVATE ZV_HAVE_RTSP_SERVER=1)
endif()
