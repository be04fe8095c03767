# Shared by the pelmora end-to-end scripts: a private copy of the game folder
# with an xdg-open of our own that records how it was called.
work=$(mktemp -d)
pid=
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
cp -r "$VX_GAME_DIR"/. "$work/"
cd "$work"
if [ ! -f data/ranking.ini ]; then
  mkdir -p data
  printf '[RANKING]\nHOST=localhost:8080\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n' > data/ranking.ini
fi
mkdir bin
cat > bin/xdg-open <<'OPENER'
#!/bin/sh
printf '%s\n' "$#" "$1" > "$OPENED_RECORD.tmp" && mv "$OPENED_RECORD.tmp" "$OPENED_RECORD"
OPENER
chmod +x bin/xdg-open
export PATH="$work/bin:$PATH" OPENED_RECORD="$work/opened.txt"
login=$(id -un)

# The first visible pelmora window with this title that is not one of the rest.
find_window() {
  local title=$1; shift
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --class pelmora 2>/dev/null); do
      [ "$(xdotool getwindowname "$w")" = "$title" ] || continue
      case " $* " in *" $w "*) continue ;; esac
      echo "$w"; return 0
    done
    sleep 0.1
  done
  echo "no window titled '$title'" >&2; return 1
}

# Fails unless the window's middle is within 40 pixels of the screen's (a
# window manager's title bar moves the window itself down).
expect_centred() {
  local geometry screen x y w h sw sh
  geometry=$(xwininfo -id "$1")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
  w=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
  h=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
  screen=$(xdotool getdisplaygeometry)
  sw=${screen% *} sh=${screen#* }
  local dx=$(( x + w / 2 - sw / 2 )) dy=$(( y + h / 2 - sh / 2 ))
  if [ "${dx#-}" -gt 40 ] || [ "${dy#-}" -gt 40 ]; then
    echo "window at $x,$y size ${w}x$h is not centred on ${sw}x$sh" >&2; return 1
  fi
}

press_return() {
  sleep 0.3
  xdotool windowfocus --sync "$1"
  xdotool key Return
}

# Waits for pelmora and fails unless it ended with the given code.
expect_exit() {
  local rc=0
  wait "$pid" || rc=$?
  pid=
  cat pelmora.err >&2
  [ "$rc" -eq "$1" ] || { echo "pelmora ended with $rc, expected $1" >&2; exit 1; }
}
