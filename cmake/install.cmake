# cmake --install: the programs and data in lib/tomvela, a launcher in bin,
# a desktop entry and its icon: the SVG and the generated PNGs at 48, 128
# and 256 px.
include(GNUInstallDirs)
set(VX_REL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/tomvela)
install(TARGETS vx vx-replay pelmora RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/tomvela)
# The ranking server beside them: its replay checks use the same data/.
install(TARGETS vx_ranking.cgi RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/tomvela)
install(DIRECTORY ${VX_GAME_DIR}/data DESTINATION ${CMAKE_INSTALL_LIBDIR}/tomvela
        PATTERN ".stamp" EXCLUDE)
configure_file(${CMAKE_SOURCE_DIR}/dist/tomvela.in ${CMAKE_BINARY_DIR}/tomvela @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/tomvela DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/dist/tomvela.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The replay files' type, which the desktop entry opens.
install(FILES ${CMAKE_SOURCE_DIR}/dist/tomvela-replay.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/dist/tomvela.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128 256)
  install(FILES ${VX_GAME_DIR}/data/tomvela-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tomvela.png)
endforeach()
