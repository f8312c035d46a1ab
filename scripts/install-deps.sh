#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing, and only those.
# Usage: scripts/install-deps.sh [--test] [--tools] [--fuzz]
#   (nothing)  what building and playing the game needs
#   --test     adds the test and benchmark libraries, python3 for the asset checks and Xvfb for the window tests
#   --tools    adds what the asset generators need
#   --fuzz     adds clang and its libFuzzer and sanitizer runtimes, for scripts/fuzz.sh
set -euo pipefail

# The game opens libcurl at its first request instead of linking it, so the binary does not record that it needs
# libcurl4: it is named here, beside libcurl4-openssl-dev, whose headers the game is built against.
packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libopenal-dev
          libsndfile1-dev nlohmann-json3-dev libcurl4-openssl-dev libcurl4 fonts-dejavu-core)
for option in "$@"; do
  case "$option" in
    --test) packages+=(libgtest-dev libbenchmark-dev python3 xvfb) ;;
    --tools) packages+=(librsvg2-bin sox libsox-fmt-all espeak-ng imagemagick fonts-cherrybomb fonts-blankenburg
                        fonts-fantasma fonts-leckerli-one fonts-open-sans fonts-cabinsketch fonts-dejavu-core lame
                        fonts-roboto-slab fonts-comic-neue python3) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "usage: scripts/install-deps.sh [--test] [--tools] [--fuzz]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
