# The web backend is built by emscripten (emcmake cmake -DVX_PLATFORM=web)
# and needs no outside library: the browser is its display and its sound.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "VX_PLATFORM=web is built with emscripten: emcmake cmake -DVX_PLATFORM=web")
endif()
if(VX_TESTS OR VX_BENCH)
  message(FATAL_ERROR "VX_PLATFORM=web builds no tests or benchmarks of its own: -DVX_TESTS=OFF -DVX_BENCH=OFF")
endif()
# A failed start of the game ends in an exception the viewer catches.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
