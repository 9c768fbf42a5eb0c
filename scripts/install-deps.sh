#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# --fuzz adds what ./fuzz.sh needs (clang and its libFuzzer runtime).
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libudev-dev xvfb xauth openbox fluxbox xfwm4 dbus-daemon xcompmgr xdotool x11-utils
          fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev libxcb1-dev)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  # sudo only when something is missing and we are not root.
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing packages: ${missing[*]}. Install them as root (apt-get install ...) and run again." >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
