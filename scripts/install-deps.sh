#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those that are missing.
set -euo pipefail
packages=(g++ libgcc-12-dev cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev python3 zlib1g-dev
          qt6-base-dev fonts-noto-cjk xvfb xauth
          desktop-file-utils libxml2-utils shared-mime-info xdg-utils libglib2.0-bin librsvg2-bin dpkg-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
