# JPEG pictures (image updates, camera frames) are decoded with libjpeg-turbo.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_RV_ENGINE_JPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_RV_ENGINE_JPEG)
