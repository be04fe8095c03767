# Shared by the newcomer end-to-end scripts: waiting for windows, pressing
# keys in them, and telling the title from a play by the picture.
shots="$VX_BUILD_DIR/tests/e2e"
mkdir -p "$shots"

# First visible window whose name matches the extended regular expression.
# (xdotool's own name search misses UTF-8 titles, so names are compared here.)
wait_window() {
  local pattern=$1 tries=${2:-100}
  for _ in $(seq "$tries"); do
    for w in $(xdotool search --onlyvisible --class . 2>/dev/null); do
      if xdotool getwindowname "$w" 2>/dev/null | grep -Eq -- "$pattern"; then
        echo "$w"; return 0
      fi
    done
    sleep 0.25
  done
  echo "no window matching '$pattern'" >&2
  xwininfo -root -tree >&2 || true
  return 1
}

press_in() {
  sleep 0.4
  xdotool windowfocus --sync "$1"
  xdotool key "$2"
}

# A click the game sees: it reads the buttons once per frame.
click() {
  xdotool mousedown "$1"; sleep 0.15; xdotool mouseup "$1"
}

# Mean brightness of a screenshot, 0..1.
brightness() {
  convert "$1" -colorspace Gray -format '%[fx:mean]' info:
}

# Screenshot of the whole screen, or of one window when its id is given;
# named after the X server when it is not Xvfb (xorg-NAME.png).
shot() {
  local file="$shots/${VX_XSERVER:+$VX_XSERVER-}$1.png"
  import -window "${2:-root}" "$file"
  echo "$file"
}

# Waits until a window's picture is brighter (">") or darker ("<") than a
# level; the frame rate of a busy machine decides how long scenes take.
wait_brightness() {
  local window=$1 op=$2 level=$3 name=$4 tries=${5:-60}
  for _ in $(seq "$tries"); do
    local b
    b=$(brightness "$(shot "$name" "$window")")
    awk -v b="$b" -v l="$level" -v op="$op" 'BEGIN { exit !(op == ">" ? b > l : b < l) }' && return 0
    sleep 0.25
  done
  echo "$name: brightness $b, expected $op $level" >&2
  return 1
}

# A weston of the test's own, nested in the test's X display (its X11 back
# end gives it a seat: the X pointer and keyboard), listening on socket $1 at
# $2 x $3, logging to $4. The kiosk shell gives each window the whole output.
# Sets weston_pid, and output to the X window that shows weston's output once
# it is in sight; returns 1 when weston does not start.
start_weston() {
  local socket=$1 width=$2 height=$3 log=$4
  weston --backend=x11-backend.so --use-pixman --shell=kiosk-shell.so --socket="$socket" \
    --width="$width" --height="$height" --idle-time=0 --no-config --log="$log" >/dev/null 2>&1 &
  weston_pid=$!
  for _ in $(seq 200); do grep -q "window id" "$log" 2>/dev/null && break; sleep 0.05; done
  output=$(sed -n 's/.*x11 output.*window id \([0-9]*\).*/\1/p;T;q' "$log")
  [ -n "$output" ] || { cat "$log" >&2; return 1; }
  for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.05; done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "no Wayland socket $socket" >&2; return 1; }
  for _ in $(seq 200); do grep -q IsViewable <<<"$(xwininfo -id "$output" 2>/dev/null)" && return 0; sleep 0.05; done
  return 0
}

# Waits until a window shows the play's field: dark, with the field's green
# lines and frame outweighing red (a fading title is dark but grey).
wait_play_field() {
  local window=$1 name=$2 tries=${3:-60} seen=
  for _ in $(seq "$tries"); do
    seen=$(convert "$(shot "$name" "$window")" -format '%[fx:mean] %[fx:mean.g-mean.r]' info:)
    awk -v s="$seen" 'BEGIN { split(s, v, " "); exit !(v[1] < 0.3 && v[2] > 0.04) }' && return 0
    sleep 0.25
  done
  echo "$name: no play field (brightness, green over red: $seen)" >&2
  return 1
}
