#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and lists its contents.
# Usage: scripts/deb.sh [build folder]   (default: build)
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target twinsift twinsift-pro
(cd "$build" && cpack -G DEB)
deb=$(ls -t "$build"/twinsift-pro_*.deb | head -n 1)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
# Everything lies below /usr: nothing is left in /etc or the users' homes to purge.
if dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$'; then
  echo "files outside /usr in $deb" >&2
  exit 1
fi
echo "$deb"
