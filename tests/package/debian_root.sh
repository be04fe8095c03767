# A throwaway Debian root for the installed-package test, sourced by it.
# make_root DIR: DIR becomes a fresh root from the cached tarball, made with
# mmdebstrap from this machine's own apt sources the first time (and again
# whenever the suite, the package list, the sources or mmdebstrap change).
# The cache lives outside the tree: ${XDG_CACHE_HOME:-$HOME/.cache}/tomvela-test/.

# What the test itself runs in the root besides our packages: the web server
# the ranking is tried behind, curl for its requests, spawn-fcgi to hand the
# workers their socket as systemd does, and passwd for the player's account.
root_packages=lighttpd,curl,spawn-fcgi,passwd
root_suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
cache_dir="${XDG_CACHE_HOME:-$HOME/.cache}/tomvela-test"

# The host's binary package sources (deb-src entries and disabled files left out).
host_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    if grep -Eq '^[[:space:]]*deb[[:space:]]' "$f" ||
       grep -Eq '^Types:(.*[[:space:]])?deb([[:space:]]|$)' "$f"; then
      echo "$f"
    fi
  done
}

make_root() {
  local dir=$1 key tarball
  mapfile -t sources < <(host_sources)
  [ ${#sources[@]} -gt 0 ] || { echo "no apt sources on this machine" >&2; return 1; }
  key=$( { echo "$root_suite $root_packages"; mmdebstrap --version; cat "${sources[@]}"; } |
         sha256sum | cut -c1-16)
  tarball="$cache_dir/root-$key.tar"
  mkdir -p "$cache_dir"
  # One maker at a time; a second run waits and takes the finished tarball.
  (
    flock 9
    if [ ! -s "$tarball" ]; then
      echo "making the Debian root ($root_suite, $root_packages) into $tarball"
      mmdebstrap --quiet --variant=apt --include="$root_packages" "$root_suite" \
        "${tarball%.tar}.part.tar" "${sources[@]}" || exit 1
      mv "${tarball%.tar}.part.tar" "$tarball"
    fi
  ) 9>"$cache_dir/root.lock" || return 1
  mkdir -p "$dir"
  tar -x -C "$dir" -f "$tarball"
  cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
  # No daemon of any package starts in the root while packages are installed.
  printf '#!/bin/sh\nexit 101\n' > "$dir/usr/sbin/policy-rc.d"
  chmod 755 "$dir/usr/sbin/policy-rc.d"
  # A root thrown away after the test needs no flush after every file.
  echo force-unsafe-io > "$dir/etc/dpkg/dpkg.cfg.d/tomvela-test-unsafe-io"
  mkdir -p "$cache_dir/archives/partial"
}
