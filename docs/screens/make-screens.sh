#!/usr/bin/env bash
# Makes the screenshots in docs/screens/ from headless runs of the real program on a small
# sample tree of folders and files.
#
#   docs/screens/make-screens.sh [PROGRAM]
#
# PROGRAM defaults to build/bin/glypher (make build); the script builds nothing itself. Each
# screen is one `screen NAME SCRIPT [OPTIONS]` line below: the script's input, then a shot named
# NAME, then the end of the run. A `both NAME SCRIPT` line makes NAME-en.png and NAME-de.png:
# the same input once with English and once with German settings, each run in a program folder
# of its own.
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
# A descriptor makes DOCUMENT a named GEOS folder (no arrow in the list); it carries the folder
# icon FLDR,0.
{
    printf '\307\105\301\123DOCUMENT'
    head -c 44 /dev/zero
    printf 'FLDR\000\000GLYF'
    head -c 190 /dev/zero
} >"$c/GEOWORKS/DOCUMENT/@DIRNAME.000"
touch -d '2026-12-22 09:00:00' "$c/GEOWORKS/DOCUMENT/@DIRNAME.000"
# A real token database (from ../shared/data/geos/, when it is there) gives the icon list its
# pictures.
real_tdb=$root/../shared/data/geos/misc/TOKEN_DA.000
[ -f "$real_tdb" ] || real_tdb=$root/../../shared/data/geos/misc/TOKEN_DA.000
if [ -f "$real_tdb" ]; then
    cp "$real_tdb" "$c/GEOWORKS/PRIVDATA/TOKEN_DA.000"
    chmod u+w "$c/GEOWORKS/PRIVDATA/TOKEN_DA.000"
fi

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

# The settings of the two languages: a first start writes the defaults (English); the German
# file differs in its language word (offset 12).
mkdir -p "$work/settings"
(cd "$work" && "$program" --headless --home "$work/settings" --drive C="$c" -FL >/dev/null)
cp "$work/settings/GLYPHER4.INI" "$work/en.ini"
cp "$work/en.ini" "$work/de.ini"
printf '\002' | dd of="$work/de.ini" bs=1 seek=12 conv=notrunc status=none

both() {
    name=$1
    input=$2
    for lang in en de; do
        rm -rf "$work/home-$lang"
        mkdir -p "$work/home-$lang"
        cp "$work/$lang.ini" "$work/home-$lang/GLYPHER4.INI"
        printf 'wait 10\n%s\nshot %s-%s\n' "$input" "$name" "$lang" >"$work/script.txt"
        (cd "$c/GEOWORKS" && "$program" --headless --clock 2026-12-22T10:30:00 \
            --home "$work/home-$lang" --drive C="$c" --drive D="$d" --shots "$here" \
            --script "$work/script.txt" >/dev/null)
        # Create @DIRNAME.000 leaves a descriptor; the next run finds the folder as before.
        rm -f "$c/GEOWORKS/@DIRNAME.000"
        echo "docs/screens/$name-$lang.png"
    done
}

# The settings file exists, so the program starts on the bar with no pull-down open. On the
# bar, Right moves to the next title and Down opens its pull-down at the first item.
both start ''
# Icons without an icon list: most of its items are disabled.
both pulldown "$(printf 'key Right\nkey Right\nkey Down')"
# Folders/Files -> Create @DIRNAME.000 in C:\GEOWORKS, which has none: the OK box reports it.
both okbox "$(printf 'key Right\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 5')"
# Setup -> Change Glypher's Colors, the first entry one step darker, Esc: keep the colours?
both yesno "$(printf 'key Left\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 10\nkey Enter\nwait 50\nkey Down\nkey Esc\nwait 10')"
# Folders/Files -> Sort Options: the option dialog in radio mode.
both options "$(printf 'key Right\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 5')"
# F1: help page 1.
both help "$(printf 'key F1\nwait 5')"
# Esc twice ends the program; the shot comes during the closing screen's pause (text mode).
both closing "$(printf 'key Esc\nkey Esc\nwait 10')"

# The pictures of the real token database: Icons -> "Read Token Database", "Select an Icon",
# type-ahead to FLDR; then Esc, the folder list of C:\GEOWORKS and its file information (F5).
if [ -f "$real_tdb" ]; then
    both icon-list "$(printf 'click 1 44\nkey Enter\nwait 6000\nkey Up\nkey Enter\nwait 50\ntype FLDR\nwait 5')"
    both file-info "$(printf 'click 1 44\nkey Enter\nwait 6000\nclick 1 32\nkey Enter\nwait 20\nkey F5\nwait 10')"
else
    echo "make-screens.sh: no real token database beside the project: no icon-list and file-info screens" >&2
fi

# The window as users run it: under Xvfb, on the real clock, Icons -> "Read Token Database" of
# the real token database, the screen when the program is idle again (the window shows this
# picture at scale 1; the date on the bar is the day the screen was made).
if [ -f "$real_tdb" ] && command -v xvfb-run >/dev/null 2>&1; then
    rm -rf "$work/home-window"
    mkdir -p "$work/home-window"
    cp "$work/en.ini" "$work/home-window/GLYPHER4.INI"
    printf 'idle\nclick 1 44\nidle\nkey Enter\nidle\nshot window-read\nquit\n' >"$work/script.txt"
    (cd "$c/GEOWORKS" && xvfb-run -a -s '-screen 0 1024x768x24' \
        env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$program" --scale 1 --windowed \
        --home "$work/home-window" --drive C="$c" --drive D="$d" --shots "$here" \
        --script "$work/script.txt" -FL >/dev/null)
    echo "docs/screens/window-read.png"
fi
