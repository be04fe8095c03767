# The hostile-file table: each reader of the real programs gets, in place of
# a good file, a folder, a FIFO, a link to /dev/zero, a file one byte too
# long and one byte too short, and a file it may not read. Every case runs in
# a fresh copy of the game folder and checks that the program gives its
# clear message or its documented fallback, ends (or answers) in bounded
# time, stays within a memory bound, and leaves every good file as it was.
#
# A row: PROGRAM FILE LONG EXPECT... with one EXPECT for each hostile kind in
# the order of $kinds:
#   PROGRAM  vx (under this script's display), vx-f1 (vx, F1 on the title),
#            pelmora or vx-replay (without a display: their boxes print), or
#            cgi (the ranking server answering one page, its settings in
#            ranking.conf of the game folder)
#   FILE     the file made hostile, inside the game folder
#   LONG     the size of the "one byte too long" file: the most the reader
#            reads plus one, or "dds" for the picture header's own allowance
#   EXPECT   game           the game window comes up and runs; Escape ends it with 0
#            title-f1       the title comes up; F1 starts no hang; Escape ends it with 0
#            box=REGEX      a box whose title matches REGEX comes up; answered,
#                           vx ends with 255
#            ask=REGEX      the same for the box that asks for a name: vx would
#                           start the tool next, so it is ended by its id
#            Where the display cannot show a box (no fonts for it), its caption
#            and text go to standard error and the box answers by itself; a
#            line whose caption matches REGEX counts as the box.
#            exit=N=REGEX   the program ends with N, its output matching REGEX
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

kinds=(folder fifo zero long short noperm)
memory_mb=1024    # the most a program may hold in memory in any case
start_seconds=60  # a window or a box must come up this soon

work=$(mktemp -d)
chmod 711 "$work"  # a case run as another user must reach its folder
base=$work/base
cases=$work/cases
current=  # the game this script started and has not yet waited for
cleanup() {
  [ -n "$current" ] && kill -KILL "$current" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$base" "$cases"
cp -r "$VX_GAME_DIR"/. "$base/"
printf '[CONFIG]\nNAME=tester\nFullScreen=0\n' > "$base/config.ini"
(cd "$base" && "$VX_BUILD_DIR/tests/tool/write_test_ranking")
mkdir -p "$base/replay"
cp "$VX_SOURCE_DIR/tests/fixtures/ball-lost.rpy" "$base/replay/vx_00.rpy"
cp "$VX_SOURCE_DIR/tests/fixtures/ball-lost.rpy" "$base/replay.rpy"
printf '[SERVER]\nDATABASE=sqlite:ranking.db\nSETTINGS=data/ranking.ini\n' > "$base/ranking.conf"
export SDL_AUDIODRIVER=dummy

# The memory bound: the sanitizers' own limit in a sanitized build (their
# shadow memory rules out a limit on the address space), else ulimit -v.
sanitized=
# (ldd is read whole first: a grep -q that stops at its match would break
# ldd's pipe, and under pipefail the sanitized build would go unnoticed.)
grep -q libasan <<<"$(ldd "$base/vx")" && sanitized=1
memory_limit() {
  if [ -n "$sanitized" ]; then
    export ASAN_OPTIONS="hard_rss_limit_mb=$memory_mb${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  else
    ulimit -v $((memory_mb * 1024 * 4))
  fi
}

# Without read permission only matters to a user that is not root: as root
# the case runs as nobody, in a copy that nobody owns.
as_user=()
noperm_skip=
if [ "$(id -u)" -eq 0 ]; then
  if id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
    as_user=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups --)
  else
    noperm_skip="root, and no user nobody or no setpriv to drop to"
  fi
fi

# The picture's allowance from its DDS header: 128 + width * height * 8.
dds_long() {
  local w h
  w=$(od -An -tu4 -j16 -N4 "$1" | tr -d ' ')
  h=$(od -An -tu4 -j12 -N4 "$1" | tr -d ' ')
  echo $((128 + w * h * 8 + 1))
}

make_hostile() {
  local dir=$1 file=$2 kind=$3 long=$4
  local path=$dir/$file good=$base/$file
  rm -rf "$path"
  case $kind in
    folder) mkdir "$path" ;;
    fifo) mkfifo "$path" ;;
    zero) ln -s /dev/zero "$path" ;;
    long)
      [ "$long" = dds ] && long=$(dds_long "$good")
      cp "$good" "$path"
      truncate -s "$long" "$path" ;;
    short)
      cp "$good" "$path"
      truncate -s -1 "$path" ;;
    noperm)
      cp "$good" "$path"
      chmod 000 "$path" ;;
  esac
}

# Every regular file's checksum, so a case can tell that none was rewritten.
fingerprint() {
  # The server's own store is made and written by it; every other file stays.
  (cd "$1" && find . -type f ! -name '*.err' ! -name 'ranking.db*' -print0 | sort -z |
    xargs -0 sha256sum)
}

case_failed() {
  echo "FAIL $1: $2" >&2
  [ -s "$3" ] && sed 's/^/    /' "$3" >&2
  failures=$((failures + 1))
}

wait_exit() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

peak_mb() {
  awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$1/status" 2>/dev/null || echo 0
}

# The id of a window whose name matches an extended regular expression, by
# the display's own tree (a message box has no class to search by); fails
# as soon as the program pid has ended.
find_window() {
  local pattern=$1 tries=$2 pid=$3
  for _ in $(seq "$tries"); do
    kill -0 "$pid" 2>/dev/null || return 1  # ended without it
    local id
    id=$(xwininfo -root -tree 2>/dev/null |
      sed -n 's/^ *\(0x[0-9a-f]*\) "\(.*\)": .*/\1 \2/p' |
      while read -r wid name; do
        if printf '%s\n' "$name" | grep -Eq -- "$pattern"; then echo "$wid"; break; fi
      done)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.25
  done
  return 1
}

# Programs of this case still running (the tool that a name question starts
# once vx is gone): found by the program file they run, ended by their ids.
end_case_programs() {
  local dir=$1 p
  for p in /proc/[0-9]*; do
    case $(readlink "$p/exe" 2>/dev/null) in
      "$dir"/*) kill -KILL "${p#/proc/}" 2>/dev/null || true ;;
    esac
  done
}

# True when standard error holds a box's "caption: text" line whose caption
# matches the pattern.
box_on_stderr() {
  grep -Eq -- "$1" <<<"$(sed -n 's/^\([^:]*\): .*/\1/p' "$2")"
}

# vx under the display: waits for the expected window, then ends the game
# by Escape where it runs, or by its process id where a box waits.
run_vx() {
  local name=$1 dir=$2 expect=$3 err=$4 user=("${@:5}")
  (cd "$dir" && memory_limit && exec "${user[@]}" ./vx) 2>"$err" &
  local pid=$!
  current=$pid
  local want='^Tomvela$'
  [[ $expect == box=* || $expect == ask=* ]] && want=${expect#*=}
  local window
  if ! window=$(find_window "$want" $((start_seconds * 4)) "$pid"); then
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    local rc=0; wait "$pid" || rc=$?
    current=
    end_case_programs "$dir"
    if [[ $expect == box=* || $expect == ask=* ]] && [ "$rc" -eq 255 ] &&
      box_on_stderr "$want" "$err"; then
      echo "ok   $name: $expect, on standard error: $(head -c 120 "$err" | tr '\n' ' ')"
      return
    fi
    case_failed "$name" "no window matching '$want' (vx ended with $rc)" "$err"
    return
  fi
  shot "hostile-$name" >/dev/null
  local peak
  if [[ $expect == ask=* ]]; then
    peak=$(peak_mb "$pid")
    # The box runs in a child of the game: both are ended, by their ids.
    local box_pids
    box_pids=$(ps -o pid= --ppid "$pid" || true)
    kill -KILL "$pid" $box_pids 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  elif [[ $expect == box=* ]]; then
    peak=$(peak_mb "$pid")
    press_in "$window" Return
    if ! wait_exit "$pid" 30; then
      kill -KILL "$pid"; wait "$pid" || true; current=
      case_failed "$name" "still running 30 s after the box was answered" "$err"
      return
    fi
    local rc=0; wait "$pid" || rc=$?
    current=
    [ "$rc" -eq 255 ] || { case_failed "$name" "vx ended with $rc after the box" "$err"; return; }
  else
    if [ "$expect" = title-f1 ]; then
      if ! wait_brightness "$window" ">" 0.5 "hostile-$name-title" 120; then
        kill -KILL "$pid"; wait "$pid" || true; current=
        case_failed "$name" "the title did not come up" "$err"
        return
      fi
      press_in "$window" F1
      sleep 1.5
    else
      sleep 1
    fi
    peak=$(peak_mb "$pid")
    press_in "$window" Escape
    if ! wait_exit "$pid" 30; then
      shot "hostile-$name-after-escape" >/dev/null
      kill -KILL "$pid"; wait "$pid" || true; current=
      case_failed "$name" "still running 30 s after Escape" "$err"
      return
    fi
    local rc=0; wait "$pid" || rc=$?
    current=
    [ "$rc" -eq 0 ] || { case_failed "$name" "vx ended with $rc after Escape" "$err"; return; }
  fi
  current=
  [ "${peak:-0}" -le "$memory_mb" ] ||
    { case_failed "$name" "held $peak MB" "$err"; return; }
  echo "ok   $name: $expect (peak $peak MB)"
}

# pelmora and vx-replay end by themselves; no display, so a box prints.
run_ending() {
  local name=$1 dir=$2 expect=$3 err=$4 prog=$5 user=("${@:6}")
  local args=() command=("./$prog")
  [ "$prog" = vx-replay ] && args=(replay.rpy)
  [ "$prog" = cgi ] && command=(env REQUEST_METHOD=GET QUERY_STRING= VX_RANKING_CONFIG=ranking.conf
    "$VX_BUILD_DIR/server/vx_ranking.cgi")
  local rc=0
  (cd "$dir" && memory_limit && exec /usr/bin/time -f %M -o "$err.mem" \
    timeout -s KILL 60 "${user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY "${command[@]}" "${args[@]}") \
    </dev/null >"$err.out" 2>"$err" || rc=$?
  local peak=$(( $(tail -1 "$err.mem" 2>/dev/null || echo 0) / 1024 ))
  local code=${expect#exit=}
  local pattern=${code#*=}
  code=${code%%=*}
  [ "$rc" -ne 137 ] || { case_failed "$name" "still running after 60 s" "$err"; return; }
  [ "$rc" -eq "$code" ] || { case_failed "$name" "ended with $rc, expected $code" "$err"; return; }
  grep -Eq -- "$pattern" "$err" "$err.out" ||
    { case_failed "$name" "no message matching '$pattern'" "$err"; return; }
  [ "$peak" -le "$memory_mb" ] || { case_failed "$name" "held $peak MB" "$err"; return; }
  echo "ok   $name: $(cat "$err" "$err.out" | grep -E -m1 -- "$pattern" | head -c 160) (peak $peak MB)"
}

failures=0
run_row() {
  local prog=$1 file=$2 long=$3
  shift 3
  local i=0
  for expect in "$@"; do
    local kind=${kinds[$i]}
    i=$((i + 1))
    local name="${prog}-${file//\//_}-$kind"
    if [ "$kind" = noperm ] && [ -n "$noperm_skip" ]; then
      echo "skip $name: $noperm_skip"
      continue
    fi
    local dir=$cases/$name
    cp -r "$base" "$dir"
    make_hostile "$dir" "$file" "$kind" "$long"
    local user=()
    local runtime
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    if [ "$kind" = noperm ] && [ ${#as_user[@]} -gt 0 ]; then
      user=("${as_user[@]}")
      chown -R nobody "$dir" "$runtime"
      chmod 000 "$dir/$file"
    fi
    local before
    before=$(fingerprint "$dir")
    local err=$cases/$name.err
    case $prog in
      vx|vx-f1) XDG_RUNTIME_DIR=$runtime run_vx "$name" "$dir" "$expect" "$err" "${user[@]}" ;;
      *) XDG_RUNTIME_DIR=$runtime run_ending "$name" "$dir" "$expect" "$err" "$prog" "${user[@]}" ;;
    esac
    local after
    after=$(fingerprint "$dir")
    if [ "$before" != "$after" ]; then
      case_failed "$name" "a file changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -3 | tr '\n' ' ')" /dev/null
    fi
    if [ -n "$(find "$dir" -name '.*.tmp*')" ]; then
      case_failed "$name" "temporary files left: $(find "$dir" -name '.*.tmp*' | head -3)" /dev/null
    fi
    end_case_programs "$dir"
    rm -rf "$dir" "$runtime"
  done
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures hostile-file case(s) failed" >&2
    exit 1
  fi
  echo "hostile files: ok"
}
