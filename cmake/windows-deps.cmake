# The Windows edition's libraries, from the dependency step's folder
# (scripts/windows-deps), under the target names the Linux build gets from
# pkg-config, so the rest of the build names them the same way.
if(NOT VX_WINDOWS_PREFIX)
  message(FATAL_ERROR "VX_PLATFORM=windows needs VX_WINDOWS_PREFIX: the folder scripts/windows-deps prints")
endif()
list(PREPEND CMAKE_PREFIX_PATH ${VX_WINDOWS_PREFIX})

# SDL2_image's installed configuration asks for PNG::PNG and JPEG::JPEG even
# when it reads those files through its own stb backend, as ours does;
# nothing is linked for them.
add_library(PNG::PNG INTERFACE IMPORTED)
add_library(JPEG::JPEG INTERFACE IMPORTED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)

function(vx_windows_library name)
  add_library(${name} INTERFACE IMPORTED)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()
vx_windows_library(PkgConfig::SDL2 SDL2::SDL2-static)
vx_windows_library(PkgConfig::SDL2_IMAGE SDL2_image::SDL2_image-static)
vx_windows_library(PkgConfig::SDL2_MIXER SDL2_mixer::SDL2_mixer-static)
vx_windows_library(PkgConfig::SDL2_TTF SDL2_ttf::SDL2_ttf-static)
find_library(SQUISH_LIB squish REQUIRED)
find_path(SQUISH_INCLUDE squish.h REQUIRED)
