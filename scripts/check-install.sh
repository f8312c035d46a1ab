#!/usr/bin/env bash
# Builds the game in the given folder, installs it into a temporary prefix and starts the installed binary
# headless, from outside the source tree and without --resources, until its main screen shows: the installed
# game must find its installed assets and load every one of them. Then it moves the prefix and takes one picture
# away, and the game must miss that very file: proof that it reads the installed copy, not the source tree's.
# In between, with a loopback web server for its probe and its server (python3's), the installed game asks for
# its promotion file: libcurl, which it opens only then, must be found at run time.
# Usage: scripts/check-install.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-install}
shift || true
cmake -S . -B "$build" "$@" > /dev/null
cmake --build "$build" --target wraithfall -j "$(nproc)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/usr" > /dev/null
for file in bin/wraithfall share/applications/wraithfall.desktop share/icons/hicolor/48x48/apps/wraithfall.png \
            share/wraithfall/assets/settings.json; do
  [[ -e "$tmp/usr/$file" ]] || { echo "install: $file is missing" >&2; exit 1; }
done

# Runs the installed game from / to its main screen; its answers go to $tmp/answers, its log to $tmp/log.
start() {
  rm -rf "$tmp/documents" && mkdir "$tmp/documents"
  (cd / && printf 'advance 6000\nstate\nquit\n' |
     timeout -s KILL 60 "$1/bin/wraithfall" --headless --automate --documents "$tmp/documents") \
    > "$tmp/answers" 2> "$tmp/log"
  if ! grep -q '"screens":\[[^]]*"mainscreen"' "$tmp/answers"; then
    echo "install: the installed game did not reach its main screen" >&2
    cat "$tmp/log" >&2
    exit 1
  fi
}

start "$tmp/usr"
if grep -q "cannot" "$tmp/log"; then
  echo "install: the installed game could not load some of its files" >&2
  cat "$tmp/log" >&2
  exit 1
fi
mkdir "$tmp/web"
(cd "$tmp/web" && exec python3 -u -m http.server --bind 127.0.0.1 0) > "$tmp/web.log" 2>&1 &
web=$!
# The server may be gone by then (it is stopped below once answered): a failed kill must not fail the check.
trap 'kill "$web" 2> /dev/null || true; rm -rf "$tmp"' EXIT
port=""
for _ in $(seq 100); do
  port=$(grep -o 'port [0-9]*' "$tmp/web.log" | grep -o '[0-9]*$') && break
  sleep 0.1
done
[[ -n $port ]] || { echo "install: the loopback web server did not start" >&2; cat "$tmp/web.log" >&2; exit 1; }
rm -rf "$tmp/documents" && mkdir "$tmp/documents"
# Virtual time does not wait for the answer: the frames go on a little at a time until the game has it.
(cd / && { printf 'advance 6000\n'
           for _ in $(seq 100); do
             sleep 0.1
             grep -q '^promotions:' "$tmp/log" && break
             printf 'advance 100\n'
           done
           printf 'quit\n'; } |
   timeout -s KILL 60 "$tmp/usr/bin/wraithfall" --headless --automate --documents "$tmp/documents" \
     --probe "127.0.0.1:$port" --server "http://127.0.0.1:$port") > "$tmp/answers" 2> "$tmp/log"
if ! grep -q 'promotions: no promotion file (status 404)' "$tmp/log"; then
  echo "install: the installed game got no answer from a web server on loopback" >&2
  cat "$tmp/log" >&2
  exit 1
fi
kill "$web"
wait "$web" 2> /dev/null || true

mv "$tmp/usr" "$tmp/moved"
rm "$tmp/moved/share/wraithfall/assets/menuscreen/logo.png"
start "$tmp/moved"
if ! grep -q "$tmp/moved/share/wraithfall/assets/menuscreen/logo.png" "$tmp/log"; then
  echo "install: the installed game does not read its installed assets" >&2
  cat "$tmp/log" >&2
  exit 1
fi
echo "install: the installed game started headless to its main screen on its installed assets"
