#!/usr/bin/env bash
# Fails on an include that runs against the folders' order: a folder includes only itself and the folders below
# it. The order is the README's "Layers, lowest first:" line, the one place it is written. Tests under
# tests/<folder> keep their folder's place (tests/support sits with app); the end-to-end tests, the bot's, the
# benchmarks, the fuzzers and the tools stand above every folder and are not checked.
#
# The back arrows that still exist are listed in scripts/layer-arrows.txt, one "file -> header" a line. That list
# may only shrink: an arrow missing from it fails, and so does a listed arrow that is gone (take its line out).
# Usage: scripts/check-layers.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

order=$(sed -n 's/^Layers, lowest first: *//p' README.md | tr -d '`.,' | head -n 1)
if [[ -z "$order" ]]; then
    echo "check-layers: README.md has no \"Layers, lowest first:\" line" >&2
    exit 2
fi
declare -A rank
n=0
for folder in $order; do
    rank[$folder]=$n
    n=$((n + 1))
done

# The folder whose place a file keeps, or nothing for a file that is not checked.
owner() {
    local path=$1 first rest
    first=${path%%/*}
    if [[ $first == tests ]]; then
        rest=${path#tests/}
        first=${rest%%/*}
        if [[ $first == support ]]; then first=app; fi
    fi
    if [[ -n ${rank[$first]+x} ]]; then echo "$first"; fi
}

found=$(mktemp)
trap 'rm -f "$found"' EXIT
dirs=()
for dir in $order $(for folder in $order support; do echo "tests/$folder"; done); do
    if [[ -d $dir ]]; then dirs+=("$dir"); fi
done
files=$(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sort -u)
for file in $files; do
    [[ -f $file ]] || continue
    mine=$(owner "$file")
    [[ -n $mine ]] || continue
    while IFS= read -r header; do
        # A test's shared fixture named from the root ("tests/level/...") keeps its folder's place.
        header=${header#tests/}
        target=${header%%/*}
        if [[ $target == support ]]; then target=app; fi
        [[ -n ${rank[$target]+x} ]] || continue
        if ((rank[$target] > rank[$mine])); then echo "$file -> $header" >> "$found"; fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done

allowed=scripts/layer-arrows.txt
known=$(mktemp)
trap 'rm -f "$found" "$known"' EXIT
if [[ -f $allowed ]]; then { grep -v '^[[:space:]]*\(#\|$\)' "$allowed" || true; } | sort -u > "$known"; fi
sort -u -o "$found" "$found"

status=0
new=$(comm -23 "$found" "$known")
gone=$(comm -13 "$found" "$known")
if [[ -n $new ]]; then
    echo "check-layers: includes against the order ($order):" >&2
    sed 's/^/  /' <<< "$new" >&2
    status=1
fi
if [[ -n $gone ]]; then
    echo "check-layers: back arrows listed in $allowed that are gone; take them out of the list:" >&2
    sed 's/^/  /' <<< "$gone" >&2
    status=1
fi
if ((status == 0)); then
    echo "check-layers: order $order; $(wc -l < "$found") listed back arrows left"
fi
exit $status
