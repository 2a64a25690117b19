# PNG images from the controller (graphic store, image surfaces) are decoded
# from memory with libpng.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_RV_GRAPHICS_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_RV_GRAPHICS_PNG)
# The controller's own bitmap font file is a zlib stream; downloaded TrueType
# and OpenType files are drawn with FreeType.
pkg_check_modules(ZV_RV_GRAPHICS_FONTS REQUIRED IMPORTED_TARGET GLOBAL zlib freetype2)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_RV_GRAPHICS_FONTS)
