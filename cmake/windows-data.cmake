# The Windows build's data/: the folder the Linux build's generator made
# (VX_LINUX_GAME_DIR/data), copied into the game folder beside the programs,
# with IPAGothic, the font the game falls back on where Windows has no
# Japanese one.
if(NOT VX_LINUX_GAME_DIR OR NOT EXISTS ${VX_LINUX_GAME_DIR}/data/.stamp)
  message(FATAL_ERROR "VX_PLATFORM=windows needs VX_LINUX_GAME_DIR: the game folder of a Linux build, with its data/")
endif()
set(VX_IPA_FONT /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf)
add_custom_command(
  OUTPUT ${VX_GAME_DIR}/data/.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VX_LINUX_GAME_DIR}/data ${VX_GAME_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy ${VX_IPA_FONT} ${VX_GAME_DIR}/ipag.ttf
  DEPENDS ${VX_LINUX_GAME_DIR}/data/.stamp
  COMMENT "Copying the game data"
)
add_custom_target(game_data ALL DEPENDS ${VX_GAME_DIR}/data/.stamp)
