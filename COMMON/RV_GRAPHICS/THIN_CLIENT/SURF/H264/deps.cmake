# Camera video is decoded with libavcodec's H.264 decoder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_H264 REQUIRED IMPORTED_TARGET GLOBAL libavcodec libavutil)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_H264)
