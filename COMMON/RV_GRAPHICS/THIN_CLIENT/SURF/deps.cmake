# Video surfaces decode the viewers' own camera streams (VP8) with libvpx.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_VPX REQUIRED IMPORTED_TARGET GLOBAL vpx)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_VPX)
