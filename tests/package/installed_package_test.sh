#!/usr/bin/env bash
# The Debian packages as a user gets them: built from the tree with
# scripts/build-deb (lintian clean), installed with apt-get into a throwaway
# Debian root (debian_root.sh) that resolves every dependency from this
# machine's apt sources, then used there: a fresh player's first start and a
# play under this test's X display, the replay checker on the golden
# replays (the same output as the tree's own build), the ranking service
# behind lighttpd with the packaged snippet enabled, and a purge that
# leaves nothing of ours outside the player's own folder.
# Runs as root (mmdebstrap and chroot); exits 77 (skipped) otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: the installed-package test needs root"; exit 77; }

# The root's mounts live in a mount namespace of this test's own: they go
# when it ends, and the cleanup outside never sees them.
if [ -z "${VX_PACKAGE_WORK:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf --one-file-system "$work"' EXIT
  rc=0
  VX_PACKAGE_WORK=$work unshare --mount --propagation private bash "$0" || rc=$?
  exit "$rc"
fi
work=$VX_PACKAGE_WORK
source "$here/../e2e/e2e_lib.sh"
source "$here/debian_root.sh"
root=$work/root
started=$SECONDS
stage() { echo "[$((SECONDS - started)) s] $*"; }
fail() { echo "$*" >&2; exit 1; }

# 1. The packages, with lintian's verdict, and the files desktops read.
stage "building the packages"
"$VX_SOURCE_DIR/scripts/build-deb" --out "$work/debs" >"$work/build-deb.log" 2>&1 ||
  { cat "$work/build-deb.log" >&2; fail "scripts/build-deb failed"; }
debs=("$work"/debs/tomvela_*.deb "$work"/debs/tomvela-ranking_*.deb)
[ -f "${debs[0]}" ] && [ -f "${debs[1]}" ] || fail "no packages in $work/debs"
dpkg-deb -x "${debs[0]}" "$work/game-files"
appstreamcli validate --no-net "$work/game-files/usr/share/metainfo/tomvela.metainfo.xml" >/dev/null ||
  fail "the AppStream file does not validate"
desktop-file-validate "$work/game-files/usr/share/applications/tomvela.desktop" ||
  fail "the desktop entry does not validate"

# The nginx example, as a site's server block includes it, is a valid set-up.
dpkg-deb -x "${debs[1]}" "$work/ranking-files"
mkdir -p "$work/nginx"
cp /etc/nginx/fastcgi_params "$work/nginx/"
cat >"$work/nginx/nginx.conf" <<NGINX
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events {}
http {
  server {
    listen 127.0.0.1:1;
    include $work/ranking-files/usr/share/doc/tomvela-ranking/examples/nginx/tomvela-ranking.conf;
  }
}
NGINX
nginx -t -q -p "$work/nginx" -c "$work/nginx/nginx.conf" || fail "nginx refuses the packaged example"

# 2. A fresh root with the packages installed by apt-get.
stage "making the root"
make_root "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --bind "$cache_dir/archives" "$root/var/cache/apt/archives"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# Every file of the root but the kernel's, the temporary and run-time ones,
# apt's downloads and the users' own folders.
snapshot() {
  (cd "$root" && find . \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./tmp -o -path ./run \
     -o -path ./home -o -path ./root -o -path ./var/cache/apt -o -path ./var/lib/apt/lists \) -prune \
     -o -print | sort) >"$1"
}
stage "installing"
in_root apt-get update -qq
snapshot "$work/before"
mkdir -p "$root/tmp/debs"
cp "${debs[@]}" "$root/tmp/debs/"
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
  sh -c 'cd /tmp/debs && apt-get install -y -q ./tomvela_*.deb ./tomvela-ranking_*.deb' \
  >"$work/install.log" 2>&1 || { tail -n 40 "$work/install.log" >&2; fail "apt-get install failed"; }
# The kept downloads: those no longer in the sources go.
in_root apt-get autoclean -q >/dev/null
grep -q '^_tomvela:' "$root/etc/passwd" || fail "no _tomvela system user"
[ "$(in_root stat -c '%U %a' /var/lib/tomvela)" = "_tomvela 750" ] || fail "/var/lib/tomvela is not the service's"

# 3. A fresh player: first start, registration, then the title and a play.
stage "the game as a fresh player"
in_root useradd -m -s /bin/sh player
install -d -m 700 "$root/tmp/runtime-player"
in_root chown player:player /tmp/runtime-player
player_env=(PATH=/usr/games:/usr/bin:/bin HOME=/home/player USER=player LOGNAME=player LANG=C.UTF-8
            DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/tmp/runtime-player SDL_AUDIODRIVER=dummy)
as_player() { chroot --userspec=player:player "$root" env -i "${player_env[@]}" "$@"; }
game_dir=$root/home/player/.local/share/tomvela
group=
trap 'if [ -n "$group" ]; then kill -- -"$group" 2>/dev/null || true; fi' EXIT
start_game() {
  setsid chroot --userspec=player:player "$root" env -i "${player_env[@]}" tomvela 2>>"$work/vx.err" &
  vx=$!
  group=$vx
}
group_ended() {
  for _ in $(seq 600); do
    kill -0 -- -"$group" 2>/dev/null || { group=; return 0; }
    sleep 0.1
  done
  return 1
}
start_game
box=$(wait_window '個獲得$') || { cat "$work/vx.err" >&2; fail "no registration box"; }
shot package-first-start-box >/dev/null
press_in "$box" Return
rc=0; wait "$vx" || rc=$?
[ "$rc" -eq 255 ] || { cat "$work/vx.err" >&2; fail "the first start ended with $rc, expected 255"; }
# (Its links name the installed files: they are followed inside the root.)
[ -L "$game_dir/data" ] && as_player test -e /home/player/.local/share/tomvela/data/chara.dds &&
  [ -d "$game_dir/replay" ] ||
  { ls -la "$game_dir" >&2; fail "the player's folder was not made"; }
# The tool: a box about the missing ranking may come first, then its dialog.
window=$(wait_window '^(\(∩ ﾟдﾟ\)ｱﾗﾔﾀﾞ|ランキング送信)$')
if ! xdotool getwindowname "$window" | grep -q '^ランキング送信$'; then
  press_in "$window" Return
  window=$(wait_window '^ランキング送信$')
fi
sleep 0.5
shot package-first-start-register >/dev/null
press_in "$window" Return
group_ended || fail "the tool did not end after registering"
grep -qx 'NAME=player' "$game_dir/config.ini" || { cat "$game_dir/config.ini" >&2; fail "no name registered"; }

printf 'FullScreen=0\n' >>"$game_dir/config.ini"
start_game
game=$(wait_window '^Tomvela$') || { cat "$work/vx.err" >&2; fail "no game window"; }
wait_brightness "$game" ">" 0.5 package-title 80
xdotool windowfocus --sync "$game"
xdotool mousemove 1 1
sleep 0.2
xdotool mousemove --window "$game" 320 240
playing=
for _ in $(seq 8); do
  sleep 0.5
  click 1
  if wait_brightness "$game" "<" 0.3 package-play 6 2>/dev/null; then playing=1; break; fi
done
[ -n "$playing" ] || fail "a left click on the title did not start a play"
for _ in $(seq 20); do xdotool mousemove_relative -- 12 6; sleep 0.03; done
shot package-play "$game" >/dev/null
press_in "$game" Escape
rc=0; wait "$vx" || rc=$?
group_ended || true
[ "$rc" -eq 0 ] || { cat "$work/vx.err" >&2; fail "the installed game ended with $rc"; }

# 4. The installed checker gives the tree's checker's words for every golden
# replay, named relative to the caller's folder.
stage "the replay checker"
mkdir -p "$root/tmp/replays"
for replay in "$VX_SOURCE_DIR"/tests/fixtures/*.rpy; do
  name=$(basename "$replay")
  cp "$replay" "$root/tmp/replays/$name"
  a=0 b=0
  "$VX_GAME_DIR/vx-replay" "$replay" >"$work/tree.out" || a=$?
  as_player sh -c "cd /tmp && vx-replay replays/$name" >"$work/installed.out" || b=$?
  [ "$a" -eq "$b" ] && cmp -s "$work/tree.out" "$work/installed.out" ||
    { diff "$work/tree.out" "$work/installed.out" >&2 || true; fail "$name: the installed vx-replay differs ($b, tree $a)"; }
done

# 5. The ranking service behind lighttpd, in a network of its own (port 80
# of this test alone).
stage "the ranking service"
VX_ROOT=$root VX_WORK=$work unshare --net bash "$here/ranking_in_root.sh" ||
  fail "the installed ranking service failed"

# 6. Purge: nothing of ours stays outside the users' folders.
stage "purging"
in_root apt-get purge -y -q tomvela tomvela-ranking >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log" >&2; fail "apt-get purge failed"; }
in_root apt-get autoremove --purge -y -q >>"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log" >&2; fail "apt-get autoremove failed"; }
snapshot "$work/after"
comm -13 "$work/before" "$work/after" >"$work/left"
# Kept for a look: what the dependencies' own purge leaves (caches and the like).
mkdir -p "$VX_BUILD_DIR/tests/package"
cp "$work/left" "$VX_BUILD_DIR/tests/package/left-after-purge.txt"
ours=$(grep -Ei 'tomvela|pelmora|vx-replay|vx_ranking' "$work/left" || true)
[ -z "$ours" ] || fail "left after purge: $ours"
! grep -q '_tomvela' "$root/etc/passwd" "$root/etc/group" "$root/etc/shadow" ||
  fail "the _tomvela user or group is left after purge"
[ -d "$game_dir" ] || fail "the purge took the player's own folder"
stage "done ($(wc -l <"$work/left") other new paths left by the dependencies' own purge)"
echo "installed packages: ok"
