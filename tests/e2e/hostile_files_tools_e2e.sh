#!/usr/bin/env bash
# The tool's, the replay checker's and the ranking server's readers given
# hostile files (see hostile_files_lib.sh).
source "$(dirname "$0")/hostile_files_lib.sh"
no_file='exit=255=ファイル無いよ'
no_dialog='exit=255=ダイアログを表示できません'
#       program   file             long      folder fifo zero long short noperm
# (one byte short of ranking.dat is its reserved word, outside the checksum)
run_row pelmora   ranking.dat      529       "$no_file" "$no_file" "$no_file" "$no_dialog" "$no_dialog" "$no_file"
run_row pelmora   config.ini       65537     "$no_dialog" "$no_dialog" "$no_dialog" "$no_dialog" "$no_dialog" "$no_dialog"
run_row pelmora   data/ranking.ini 65537     "$no_dialog" "$no_dialog" "$no_dialog" "$no_dialog" "$no_dialog" "$no_dialog"
not_file='exit=2=not a regular file'
run_row vx-replay replay.rpy       151245    "$not_file" "$not_file" "$not_file" 'exit=2=more than 151244 bytes' \
  'exit=2=151243 bytes, a replay has 151244' 'exit=2=cannot be read'
no_data='exit=2=could not be loaded'
run_row vx-replay data/font.dds    dds       "$no_data" "$no_data" "$no_data" "$no_data" "$no_data" "$no_data"
run_row vx-replay data/arrow01.wav 16777217  "$no_data" "$no_data" "$no_data" "$no_data" "$no_data" "$no_data"
# The ranking server answers with its status line and the reason.
page='exit=0=^Status: 200'
run_row cgi       ranking.conf     65537     'exit=0=settings file .* is not a regular file' \
  'exit=0=settings file .* is not a regular file' 'exit=0=settings file .* is not a regular file' \
  'exit=0=settings file .* is larger than 65536' "$page" 'exit=0=settings file .* unreadable'
no_keys='exit=0=not configured: the ranking settings data/ranking.ini are'
run_row cgi       data/ranking.ini 65537     "$no_keys" "$no_keys" "$no_keys" "$no_keys" "$page" "$no_keys"
finish
