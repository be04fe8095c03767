#!/usr/bin/env bash
# The game's sound, picture and replay readers given hostile files (see
# hostile_files_lib.sh): the start-up's boxes, or a replay that does not hang.
source "$(dirname "$0")/hostile_files_lib.sh"
wav_box='box=^エラー$'
sheet_box='box=^超警告$'
#       program file              long      folder fifo zero long short noperm
run_row vx      data/arrow01.wav  16777217  "$wav_box" "$wav_box" "$wav_box" "$wav_box" "$wav_box" "$wav_box"
run_row vx      data/font.dds     dds       "$sheet_box" "$sheet_box" "$sheet_box" "$sheet_box" "$sheet_box" "$sheet_box"
# The window icon (its allowance: a 128x128 PNG stored uncompressed, plus 1 MiB):
# refused unread or undecoded, the window comes up without it.
run_row vx      data/tomvela-128.png 1181827 game game game game game game
run_row vx-f1   replay/vx_00.rpy  151245    title-f1 title-f1 title-f1 title-f1 title-f1 title-f1
finish
