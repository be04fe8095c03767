# The libraries of the Windows backend, from the dependency step's folder.
include(${CMAKE_SOURCE_DIR}/cmake/windows-deps.cmake)
# GCC 12 warns falsely inside std::string's own inlined code for mingw.
add_compile_options(-Wno-restrict)
