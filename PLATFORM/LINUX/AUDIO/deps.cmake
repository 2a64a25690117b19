# Audio output and capture through SDL2's audio subsystem (no window needed).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_PLATFORM_LINUX_AUDIO REQUIRED IMPORTED_TARGET GLOBAL sdl2)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_PLATFORM_LINUX_AUDIO)
