# Screenshots as PNG (libpng) and JPEG (libjpeg-turbo) files; system sleep and wake: logind's signal on
# the system bus through sd-bus.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_PLATFORM_LINUX_SYS REQUIRED IMPORTED_TARGET GLOBAL libpng libturbojpeg libsystemd)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_PLATFORM_LINUX_SYS)
