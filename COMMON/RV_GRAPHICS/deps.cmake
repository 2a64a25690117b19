# PNG images from the controller (graphic store, image surfaces) are decoded
# from memory with libpng.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_RV_GRAPHICS_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_RV_GRAPHICS_PNG)
