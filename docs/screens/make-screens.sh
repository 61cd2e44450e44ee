#!/bin/sh
# Makes the screenshots in docs/screens/ from headless runs of the real program on a small
# sample tree of folders and files.
#
#   docs/screens/make-screens.sh [PROGRAM]
#
# PROGRAM defaults to build/bin/glypher (make build). Each screen is one `screen NAME SCRIPT
# [OPTIONS]` line below: the script's input, then a shot named NAME, then the end of the run.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${1:-$root/build/bin/glypher}
case $program in /*) ;; *) program=$(pwd)/$program ;; esac
if [ ! -x "$program" ]; then
    echo "make-screens.sh: no program at $program (run make build first)" >&2
    exit 1
fi

work=$(mktemp -d /tmp/glypher-screens-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The sample tree: drive C: with a GeoWorks installation, drive D: with some work folders.
c=$work/c
d=$work/d
mkdir -p "$work/home" "$c/GEOWORKS/DOCUMENT" "$c/GEOWORKS/WORLD" "$c/GEOWORKS/SYSTEM" \
    "$c/GEOWORKS/PRIVDATA" "$c/GEOWORKS/USERDATA" "$d/LETTERS" "$d/PICTURES"
for f in GEOS.INI GEOS.BAT GEOS.STR TOKEN_DA.000 README.TXT; do
    printf 'sample\n' >"$c/GEOWORKS/$f"
done
# A descriptor makes DOCUMENT a named GEOS folder (no arrow in the list).
head -c 256 /dev/zero >"$c/GEOWORKS/DOCUMENT/@DIRNAME.000"

screen() {
    name=$1
    input=$2
    shift 2
    printf '%s\nshot %s\n' "$input" "$name" >"$work/script.txt"
    (cd "$c/GEOWORKS" && "$program" --headless --clock 2026-12-22T10:30:00 \
        --home "$work/home" --drive C="$c" --drive D="$d" --shots "$here" \
        --script "$work/script.txt" "$@" >/dev/null)
    echo "docs/screens/$name.png"
}

# Path/Drive is the first title of the menu bar (columns 17..26); a click opens it.
screen directory-list "$(printf 'click 1 20\nkey Enter\nkey Right\nkey Right')"
screen drive-grid "$(printf 'click 1 20\nkey Down\nkey Enter')"
