# Offscreen contexts (EGL, surfaceless or pbuffer) and the GL entry points
# (libOpenGL); no window system.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_PLATFORM_LINUX_GL REQUIRED IMPORTED_TARGET GLOBAL egl opengl)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_PLATFORM_LINUX_GL)
