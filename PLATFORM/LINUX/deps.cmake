# Windows, their GL contexts and input (SDL2), GL entry points (libOpenGL)
# and the small save dialog (Dear ImGui).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_PLATFORM_LINUX REQUIRED IMPORTED_TARGET GLOBAL sdl2 opengl imgui)
target_link_libraries(${name} PUBLIC PkgConfig::ZV_PLATFORM_LINUX)
