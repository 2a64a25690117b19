# The system font server: Pango lays text out and Cairo draws it into 8-bit
# coverage bitmaps; fontconfig finds the faces.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_PLATFORM_LINUX_TEXT REQUIRED IMPORTED_TARGET GLOBAL pangocairo cairo fontconfig)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_PLATFORM_LINUX_TEXT)
