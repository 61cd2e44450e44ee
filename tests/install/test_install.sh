#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program the way a new user
# would: as a user who is not root (the tests' own user, or "nobody" when they run as root),
# with an empty home folder and nothing but the installed files. Checks where every file goes,
# that the manual page renders, that the program finds its help file in share/glypher, keeps
# its settings in the per-user folder, remembers drive mappings, honours a portable copy and
# falls back from a program folder it cannot write to, and finds its window module in the
# library folder. Also configures the sources without GoogleTest, as a build of the program alone
# must work.
#
# Usage: test_install.sh BUILD_DIR SOURCE_DIR CMAKE
set -u
build=$1
source=$2
cmake=$3

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d /tmp/glypher-install-XXXXXX) || fail "no temporary folder"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix

# --- the installation
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
for f in bin/glypher share/glypher/GLYPHER4.HLP share/applications/glypher.desktop \
    share/icons/hicolor/16x16/apps/glypher.png share/icons/hicolor/32x32/apps/glypher.png \
    share/icons/hicolor/48x48/apps/glypher.png share/icons/hicolor/scalable/apps/glypher.svg \
    share/man/man1/glypher.1 share/doc/glypher/README.md \
    share/bash-completion/completions/glypher; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/glypher" ] || fail "bin/glypher is not executable"
# Nothing else lands in bin/.
[ "$(ls "$prefix/bin")" = glypher ] || fail "bin/ holds more than the program: $(ls "$prefix/bin")"
# The window module lies in the library folder's glypher/, and only it links SDL: the program
# itself does not, so that a headless run never loads SDL.
modules=$(cd "$prefix" && find . -name glypher-window.so)
case "$modules" in
./lib*/glypher/glypher-window.so) ;;
*) fail "the window module is not in a lib*/glypher/ folder of the prefix: '$modules'" ;;
esac
command -v readelf >/dev/null 2>&1 || fail "readelf is not installed (package binutils)"
readelf -d "$prefix/bin/glypher" | grep -q 'NEEDED.*libSDL' && fail "bin/glypher links SDL"
readelf -d "$prefix/$modules" | grep -q 'NEEDED.*libSDL2' || fail "the window module links no SDL"

# The PNG icons have the sizes of their folders (width and height at bytes 16..23).
for size in 16 32 48; do
    dims=$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/glypher.png" |
        tr -s ' ')
    [ "$dims" = " 0 0 0 $size 0 0 0 $size" ] || fail "the ${size}x${size} icon is$dims"
done
grep -q '^Exec=glypher$' "$prefix/share/applications/glypher.desktop" || fail "desktop Exec"
grep -q '^Icon=glypher$' "$prefix/share/applications/glypher.desktop" || fail "desktop Icon"
command -v desktop-file-validate >/dev/null 2>&1 ||
    fail "desktop-file-validate is not installed (package desktop-file-utils)"
desktop-file-validate "$prefix/share/applications/glypher.desktop" || fail "desktop file"

# The manual page renders without warnings and has its sections.
command -v man >/dev/null 2>&1 || fail "man is not installed (package man-db)"
warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/glypher.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
page=$(MANWIDTH=80 man -l "$prefix/share/man/man1/glypher.1" 2>/dev/null)
for section in NAME SYNOPSIS OPTIONS SWITCHES COMMANDS "DRIVE MAPPING" FILES "EXIT STATUS" \
    EXAMPLE; do
    echo "$page" | grep -q "^$section" || fail "the man page has no $section section"
done

# The bash completion offers the commands and each command's options.
completion=$prefix/share/bash-completion/completions/glypher
complete_words() {
    bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _glypher; echo "${COMPREPLY[*]}"' \
        _ "$completion" "$@"
}
[ "$(complete_words glypher se)" = set-icon ] || fail "completion of 'se': $(complete_words glypher se)"
[ "$(complete_words glypher set-icon --d)" = --dry-run ] ||
    fail "completion of 'set-icon --d': $(complete_words glypher set-icon --d)"
[ "$(complete_words glypher --home /tmp ic)" = icons ] ||
    fail "completion after a platform option: $(complete_words glypher --home /tmp ic)"

# --- the user
user_home=$work/home
mkdir -p "$user_home" "$work/c/MAPPED" "$work/c/GEOWORKS" "$work/portable" "$work/locked"
if [ "$(id -u)" = 0 ]; then
    id nobody >/dev/null 2>&1 || fail "running as root, and there is no user nobody to test as"
    command -v setpriv >/dev/null 2>&1 || fail "running as root, and setpriv is missing"
    chown -R nobody "$user_home" "$work/c" "$work/portable"
    as_user() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }
else
    as_user() { "$@"; }
fi
chmod 555 "$work/locked"
cp "$prefix/bin/glypher" "$work/portable/" && chown -R "$(stat -c %u "$user_home")" "$work/portable"

# Runs a program as the user, in the drive folder, with only what a login gives it.
run() {
    (cd "$work/c" && as_user env -i HOME="$user_home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
        ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "$@")
}
script=$work/change-path.script
printf 'wait 50\nclick 1 20\nkey Enter\nwait 50\ndump\nkey Esc\nquit\n' >"$script"
chmod 644 "$script"

run "$prefix/bin/glypher" --help >"$work/help.txt" 2>&1 || fail "--help: $(cat "$work/help.txt")"

# Without a display the installed program finds and loads its window module, and refuses.
run "$prefix/bin/glypher" --drive C="$work/c" >"$work/nodisplay.txt" 2>&1 &&
    fail "a window run without a display went on"
grep -q "^glypher: no display: set DISPLAY" "$work/nodisplay.txt" ||
    fail "window run without a display: $(cat "$work/nodisplay.txt")"
grep -q -- "--save-drives" "$work/help.txt" || fail "--help does not name --save-drives"
# The commands run for the user, without a display.
run "$prefix/bin/glypher" help >"$work/commands.txt" 2>&1 || fail "help: $(cat "$work/commands.txt")"
grep -q "^  set-icon " "$work/commands.txt" || fail "glypher help: $(cat "$work/commands.txt")"

# First start: the help file comes from share/glypher, the settings go to the per-user folder,
# the drive mapping is saved, and the closing screen is printed (a headless run).
run "$prefix/bin/glypher" --headless --drive C="$work/c" --save-drives --script "$script" \
    >"$work/out1.txt" 2>"$work/err1.txt" || fail "first run: $(cat "$work/err1.txt")"
data=$user_home/.local/share/glypher
[ -f "$data/GLYPHER4.INI" ] || fail "no settings in $data: $(ls -la "$data" 2>&1)"
[ "$(stat -c %s "$data/GLYPHER4.INI")" = 194 ] || fail "the settings file is not 194 bytes"
cmp -s "$data/GLYPHER4.HLP" "$prefix/share/glypher/GLYPHER4.HLP" || fail "help file not copied"
ls "$data" | grep -q -i '\.SWP$' && fail "swap files left in $data"
[ "$(ls "$prefix/bin")" = glypher ] || fail "the program wrote beside itself: $(ls "$prefix/bin")"
grep -q "Change Path     2 found" "$work/out1.txt" || fail "first run screen: $(cat "$work/out1.txt")"
grep -q "Damaged" "$work/out1.txt" && fail "the help file was not found"
grep -q "thank you" "$work/out1.txt" || fail "a headless run prints the closing screen"
conf=$user_home/.config/glypher/glypher.conf
grep -q "^drive C = $work/c\$" "$conf" || fail "drive not saved: $(cat "$conf" 2>&1)"

# Second start, without --drive: C: is the saved folder again (2 entries there, not the 4 of
# a C: that is the host root).
run "$prefix/bin/glypher" --headless -FL --script "$script" >"$work/out2.txt" 2>"$work/err2.txt" ||
    fail "second run: $(cat "$work/err2.txt")"
grep -q "Change Path     2 found" "$work/out2.txt" || fail "saved drive not used: $(cat "$work/out2.txt")"
[ -s "$work/err2.txt" ] && fail "second run, standard error: $(cat "$work/err2.txt")"

# A damaged configuration line is named with its number, and the run goes on.
echo "scale = lots" >>"$conf"
run "$prefix/bin/glypher" --headless -FL --script "$script" >"$work/out3.txt" 2>"$work/err3.txt" ||
    fail "run with a damaged configuration: $(cat "$work/err3.txt")"
grep -q "glypher.conf, line 3: scale needs a number" "$work/err3.txt" ||
    fail "damaged line message: $(cat "$work/err3.txt")"

# A program folder that cannot be written to: said on standard error and in a box on the
# screen (Enter closes it), the per-user folder used.
locked_script=$work/locked.script
printf 'wait 50\ndump\nkey Enter\n' >"$locked_script"
cat "$script" >>"$locked_script"
chmod 644 "$locked_script"
run "$prefix/bin/glypher" --headless -FL --home "$work/locked" --script "$locked_script" \
    >"$work/out4.txt" 2>"$work/err4.txt" || fail "run with a locked home: $(cat "$work/err4.txt")"
grep -q "$work/locked cannot be written to" "$work/err4.txt" ||
    fail "no message for the locked folder: $(cat "$work/err4.txt")"
grep -q "The program folder cannot be written to; using:" "$work/out4.txt" ||
    fail "no box for the locked folder: $(cat "$work/out4.txt")"
grep -q "$data" "$work/out4.txt" || fail "the box does not name $data"
grep -q "Change Path     2 found" "$work/out4.txt" || fail "locked home run: $(cat "$work/out4.txt")"

# A portable copy: a settings file beside the program makes its folder the program folder.
cp "$data/GLYPHER4.INI" "$data/GLYPHER4.HLP" "$work/portable/"
run "$work/portable/glypher" --headless -FL --script "$script" >"$work/out5.txt" \
    2>"$work/err5.txt" || fail "portable run: $(cat "$work/err5.txt")"
grep -q "Change Path     2 found" "$work/out5.txt" || fail "portable run: $(cat "$work/out5.txt")"
[ "$(ls "$work/portable" | sort | tr '\n' ' ')" = "GLYPHER4.HLP GLYPHER4.INI glypher " ] ||
    fail "portable folder: $(ls "$work/portable")"

# --- the program alone builds without GoogleTest
"$cmake" -S "$source" -B "$work/no-tests" -DGLYPHER_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$work/configure.log" 2>&1 || fail "configure without GoogleTest: $(cat "$work/configure.log")"
[ -f "$work/no-tests/CTestTestfile.cmake" ] && fail "-DGLYPHER_TESTS=OFF still configures tests"

echo "install test passed"
exit 0
