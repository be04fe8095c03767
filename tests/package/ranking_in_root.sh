#!/usr/bin/env bash
# The installed ranking service in the root $VX_ROOT, run in a network
# namespace of its own (unshare --net): lighttpd with the packaged snippet
# enabled, the workers started as the packaged systemd units say (the
# socket's owner and mode, the service's user, settings and command), and a
# submission and a replay proof sent through it.
set -euo pipefail
root=$VX_ROOT work=$VX_WORK
ip link set lo up
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
fail() { echo "$*" >&2; cat "$work/body" >&2 2>/dev/null || true; exit 1; }
unit_value() { sed -n "s/^$2=//p" "$root/lib/systemd/system/tomvela-ranking.$1" | head -n 1; }

lighttpd_pid= workers_pid=
trap 'for p in $workers_pid $lighttpd_pid; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done' EXIT

in_root cp /usr/share/doc/tomvela-ranking/examples/lighttpd/90-tomvela-ranking.conf /etc/lighttpd/conf-enabled/
install -d "$root/run/lighttpd"
in_root chown www-data:www-data /run/lighttpd
in_root lighttpd -tt -f /etc/lighttpd/lighttpd.conf || fail "lighttpd refuses the packaged snippet"
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin lighttpd -D -f /etc/lighttpd/lighttpd.conf \
  2>"$work/lighttpd.err" &
lighttpd_pid=$!

socket=$(unit_value socket ListenStream)
# The runtime folder systemd makes for the service, owned by its user.
in_root install -d -o "$(unit_value service User)" -g "$(unit_value service Group)" \
  "/run/$(unit_value service RuntimeDirectory)"
# The service's command with the socket as its standard input, which is what
# systemd's StandardInput=socket gives it.
read -r -a command <<<"$(unit_value service ExecStart)"
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$(unit_value service Environment)" \
  spawn-fcgi -n -s "$socket" -M "$(unit_value socket SocketMode)" \
  -U "$(unit_value socket SocketUser)" -G "$(unit_value socket SocketGroup)" \
  -u "$(unit_value service User)" -g "$(unit_value service Group)" -- "${command[@]}" \
  2>"$work/workers.err" &
workers_pid=$!

base=http://127.0.0.1/ranking/vx_ranking.cgi
status() { curl -s -o "$work/body" -w '%{http_code}' "$@"; }
for _ in $(seq 100); do [ "$(status "$base")" = 200 ] && break; sleep 0.1; done
[ "$(status "$base")" = 200 ] || { cat "$work/lighttpd.err" "$work/workers.err" >&2; fail "no ranking page"; }

q() { "$VX_BUILD_DIR/server/vx-ranking-query" "$root/usr/share/games/tomvela/data/ranking.ini" "$@"; }
[ "$(status "$base?$(q fan 0 513863 104 14)")" = 200 ] || fail "the submission was refused"
grep -q '>fan<' "$work/body" || fail "the submitted name is not on the page"
# The packaged settings name the installed game's data for the proof; a
# proof is answered with a redirect to the entry's page.
[ "$(status -F name=fan -F "replay=@$VX_SOURCE_DIR/tests/fixtures/overheat-fever.rpy" "$base")" = 303 ] ||
  fail "the golden replay did not prove its entry"
[ "$(status "$base?proven=1")" = 200 ] && grep -q '>fan<' "$work/body" || fail "the proven list lacks the entry"
head -c 300000 /dev/zero >"$work/big.rpy"
# The snippet's size limit: lighttpd itself refuses the body, before the
# program reads (or lighttpd spools) any of it.
[ "$(status -F name=fan -F "replay=@$work/big.rpy" "$base")" = 413 ] || fail "an oversized body was taken"
grep -q '<title>413 Payload Too Large</title>' "$work/body" || fail "the oversized body reached the program"
# The replay viewer's files, when the package has them, are served as they are.
viewer=$root/usr/share/tomvela-ranking/www/watch.html
if [ -f "$viewer" ]; then
  [ "$(status http://127.0.0.1/ranking/watch.html)" = 200 ] && cmp -s "$work/body" "$viewer" ||
    fail "the replay viewer is not served at /ranking/watch.html"
fi
[ "$(in_root stat -c %U /var/lib/tomvela/ranking.db)" = _tomvela ] || fail "the store is not the service's"
# A worker killed is replaced at once: the service's count holds, and the
# next requests are answered.
workers() { ps --ppid "$workers_pid" -o pid= | wc -l; }
count=$(workers)
[ "$count" -ge 1 ] || fail "no workers under the service"
victim=$(ps --ppid "$workers_pid" -o pid= | head -n 1)
kill -9 "$victim"
for _ in $(seq 20); do
  [ "$(workers)" -eq "$count" ] && ! kill -0 "$victim" 2>/dev/null && break
  sleep 0.05
done
[ "$(workers)" -eq "$count" ] || fail "a killed worker was not replaced within a second"
for _ in $(seq 8); do [ "$(status "$base")" = 200 ] || fail "no answer after a worker was killed"; done

# Stopped as systemd stops the units: the workers, then their socket.
kill "$workers_pid"; wait "$workers_pid" 2>/dev/null || true; workers_pid=
rm -f "$root$socket"
# The operator's own step, undone: the site no longer serves the ranking.
rm "$root/etc/lighttpd/conf-enabled/90-tomvela-ranking.conf"
echo "ranking service through lighttpd: ok"
