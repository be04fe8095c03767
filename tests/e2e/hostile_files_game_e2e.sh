#!/usr/bin/env bash
# The game's settings, ranking and music readers given hostile files (see
# hostile_files_lib.sh): defaults, the name question or a silent game.
source "$(dirname "$0")/hostile_files_lib.sh"
name_box='ask=個獲得$'
#       program file             long      folder fifo zero long short noperm
run_row vx      config.ini       65537     "$name_box" "$name_box" "$name_box" "$name_box" game "$name_box"
run_row vx      ranking.dat      529       game game game game game game
run_row vx      data/Stage1.mid  4194305   game game game game game game
finish
