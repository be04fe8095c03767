# cmake --install, in one of two layouts (VX_INSTALL_LAYOUT):
#   prefix  the programs and data in lib/tomvela, the launchers in bin
#   debian  Debian's games layout: the programs in lib/games/tomvela, the
#           data (the same for every architecture) in share/games/tomvela,
#           the launchers in games; the ranking server in lib/tomvela-ranking
# Both add the desktop entry, the icons (the SVG and the generated PNGs at
# 48, 128 and 256 px), the AppStream metainfo, the manual pages and, once it
# is in dist/, the MIME type of replays.
include(GNUInstallDirs)
if(VX_INSTALL_LAYOUT STREQUAL "debian")
  set(VX_PROGRAM_DIR lib/games/tomvela)
  set(VX_DATA_PARENT share/games/tomvela)
  set(VX_COMMAND_DIR games)
  set(VX_SERVER_DIR lib/tomvela-ranking)
elseif(VX_INSTALL_LAYOUT STREQUAL "prefix")
  set(VX_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/tomvela)
  set(VX_DATA_PARENT ${VX_PROGRAM_DIR})
  set(VX_COMMAND_DIR ${CMAKE_INSTALL_BINDIR})
  # The ranking server beside the game: its replay checks use the same data/.
  set(VX_SERVER_DIR ${VX_PROGRAM_DIR})
else()
  message(FATAL_ERROR "VX_INSTALL_LAYOUT is prefix or debian, not '${VX_INSTALL_LAYOUT}'")
endif()

install(TARGETS vx vx-replay pelmora RUNTIME DESTINATION ${VX_PROGRAM_DIR})
install(DIRECTORY ${VX_GAME_DIR}/data DESTINATION ${VX_DATA_PARENT}
        PATTERN ".stamp" EXCLUDE)
if(NOT VX_DATA_PARENT STREQUAL VX_PROGRAM_DIR)
  # The programs find data/ beside them: a relative link to the shared copy.
  file(RELATIVE_PATH vx_data_link /${VX_PROGRAM_DIR} /${VX_DATA_PARENT}/data)
  install(CODE "file(CREATE_LINK ${vx_data_link} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VX_PROGRAM_DIR}/data\" SYMBOLIC)")
endif()

# One launcher for the game and the tool: each runs in the player's folder.
file(RELATIVE_PATH VX_REL_PROGRAM_DIR /${VX_COMMAND_DIR} /${VX_PROGRAM_DIR})
configure_file(${CMAKE_SOURCE_DIR}/dist/tomvela.in ${CMAKE_BINARY_DIR}/launcher/tomvela @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/tomvela DESTINATION ${VX_COMMAND_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/tomvela DESTINATION ${VX_COMMAND_DIR} RENAME pelmora)
# The checker finds data/ beside its real path and takes any folder's files.
install(CODE "file(CREATE_LINK ${VX_REL_PROGRAM_DIR}/vx-replay \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VX_COMMAND_DIR}/vx-replay\" SYMBOLIC)")

install(FILES ${CMAKE_SOURCE_DIR}/dist/tomvela.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/tomvela.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128 256)
  install(FILES ${VX_GAME_DIR}/data/tomvela-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tomvela.png)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/dist/tomvela.metainfo.xml.in ${CMAKE_BINARY_DIR}/launcher/tomvela.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/launcher/tomvela.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES dist/man/tomvela.6 dist/man/pelmora.6 dist/man/vx-replay.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(EXISTS ${CMAKE_SOURCE_DIR}/dist/tomvela-replay.xml)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/tomvela-replay.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
endif()

if(TARGET vx_ranking.cgi)
  install(TARGETS vx_ranking.cgi RUNTIME DESTINATION ${VX_SERVER_DIR})
endif()
if(TARGET vx-ranking-admin)
  install(TARGETS vx-ranking-admin RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
  install(FILES dist/man/vx-ranking-admin.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
endif()
