# Sourced by the Windows tests: a Wine prefix made ready for our programs.
#
#   wine_prefix_make DIR   a new prefix in DIR (Japanese font link, no crash
#                          dialog, no browser or .NET installers)
#   wine_prefix_use DIR    WINEPREFIX=DIR with a wineserver kept running
#                          and warmed up, so each program starts at once
#   wine_prefix_copy FROM TO   a private copy of a made prefix
#   wine_stop              ends this prefix's wineserver and its programs
#   wine_sound_capture HOME FILE   HOME/.asoundrc sending ALSA's default
#                          device, and so Wine's sound, into FILE (WAV)
#
# Wine reads no display unless DISPLAY is set; the unit tests leave it unset.

export WINEDEBUG=${WINEDEBUG:--all}
# No Gecko or Mono installer dialog when a prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
ipag_font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf

wine_prefix_make() {
  local dir=$1
  mkdir -p "$dir"
  export WINEPREFIX=$dir
  wineboot --init >/dev/null 2>&1
  wineserver -w
  # Dialogs and message boxes draw Japanese through a font link: Wine's
  # interface fonts map to Tahoma, linked here to IPAGothic in Fonts.
  cp "$ipag_font" "$dir/drive_c/windows/Fonts/ipag.ttf"
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1
  # A crashing program ends instead of waiting in Wine's crash dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
}

wine_prefix_use() {
  export WINEPREFIX=$1
  # Kept running while the test starts programs (and a minute after the
  # last, should the test itself be killed): each start then takes a
  # twentieth of a second instead of most of one.
  wineserver -p60 </dev/null >/dev/null 2>&1
  # Wine's service processes, started with the first program after the
  # server, keep that program's output pipes open as long as they run; a
  # throwaway program takes them.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_prefix_copy() {
  cp -a "$1" "$2"
}

wine_stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

wine_sound_capture() {
  local home=$1 file=$2
  mkdir -p "$home"
  cat >"$home/.asoundrc" <<EOF
pcm.!default {
  type file
  slave.pcm "null"
  file "$file"
  format "wav"
}
EOF
}
