#!/usr/bin/env bash
# Builds the Debian package with scripts/package and checks it: one
# BUILD_DIR/snake_<version>_<arch>.deb; its fields and computed dependencies;
# exactly the files of Debian's games layout; no lintian error or warning; a
# valid desktop entry and AppStream metadata; the version in the man page,
# the metadata and the changelog; the notices; and the packed program and
# launcher showing the main menu under Xvfb and filling a fresh game directory.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR VERSION. Exit 77: not Debian.
set -u
source=$1 build=$2 version=$3
for tool in dpkg-deb dpkg-buildflags lintian appstreamcli desktop-file-validate Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/check.sh"
source "$(dirname "$0")/window.sh"

# One package, named by its version and the machine's architecture.
if ! "$source/scripts/package" "$build" >"$work/package.log" 2>&1; then
    cat "$work/package.log" >&2
    check "scripts/package succeeds" false
    finish
fi
deb="$build/snake_${version}_$(dpkg --print-architecture).deb"
check "scripts/package names its package ($(tail -n 1 "$work/package.log"))" \
    test "$(tail -n 1 "$work/package.log")" = "$deb"
shopt -s nullglob
debs=("$build"/*.deb)
shopt -u nullglob
check "the build directory holds one package (${debs[*]})" test "${debs[*]}" = "$deb"
[ -f "$deb" ] || finish

# The control fields; the library dependencies come from dpkg-shlibdeps, with
# the versions it computes.
field() { dpkg-deb -f "$deb" "$1"; }
check "Package: snake" test "$(field Package)" = snake
check "Version: $version" test "$(field Version)" = "$version"
check "Section: games" test "$(field Section)" = games
depends=$(field Depends)
echo "Depends: $depends"
for dep in 'hershey-fonts-data' 'libsdl2-2\.0-0 \(>= [0-9.]+\)' 'libc6 \(>= [0-9.]+\)' \
    'libstdc\+\+6 \(>= [0-9.]+\)'; do
    check "the package depends on $dep" grep -Eq "(^|, )$dep(,|$)" <<<"$depends"
done

# Exactly these files, owned by root, the two programs executable.
expected="-rwxr-xr-x ./usr/games/snake
-rwxr-xr-x ./usr/libexec/snake/snake
-rw-r--r-- ./usr/share/applications/snake.desktop
-rw-r--r-- ./usr/share/doc/snake/changelog.gz
-rw-r--r-- ./usr/share/doc/snake/copyright
-rw-r--r-- ./usr/share/games/snake/help.txt
-rw-r--r-- ./usr/share/games/snake/high sco.txt
-rw-r--r-- ./usr/share/games/snake/labirint.dat
-rw-r--r-- ./usr/share/games/snake/settings.dat
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/snake.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/snake.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/snake.png
-rw-r--r-- ./usr/share/lintian/overrides/snake
-rw-r--r-- ./usr/share/man/man6/snake.6.gz
-rw-r--r-- ./usr/share/metainfo/org.example.snake.metainfo.xml"
listing=$(dpkg-deb -c "$deb")
files=$(grep -v '^d' <<<"$listing" |
    sed -E 's/^([^ ]+) +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +(.*)$/\1 \2/' | LC_ALL=C sort -k 2)
check "the package holds exactly the game's files: $(diff <(echo "$expected") <(echo "$files") | grep '^[<>]')" \
    test "$files" = "$expected"
check "every entry is root's" test -z "$(awk '$2 != "root/root"' <<<"$listing")"

# lintian: no error and no warning (what it only notes is printed).
lintian --fail-on error,warning -EvIL +pedantic "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
sed 's/^/lintian: /' "$work/lintian.log"
check "lintian finds no error or warning" test "$lintian_status" -eq 0

# The unpacked tree.
tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
check "the desktop entry is valid" desktop-file-validate "$tree/usr/share/applications/snake.desktop"
check "the AppStream metadata is valid" \
    appstreamcli validate --no-net "$tree/usr/share/metainfo/org.example.snake.metainfo.xml"
check "the installed tree's AppStream data is valid" appstreamcli validate-tree --no-net "$tree"
check "the AppStream release is $version" \
    grep -q "<release version=\"$version\"" "$tree/usr/share/metainfo/org.example.snake.metainfo.xml"
check "man 6 snake names $version" \
    grep -q "^\.TH SNAKE 6 [0-9-]* \"snake $version\"" <(zcat "$tree/usr/share/man/man6/snake.6.gz")
check "the man page names the installed data" \
    grep -qF /usr/share/games/snake <(zcat "$tree/usr/share/man/man6/snake.6.gz")
check "the changelog's newest entry is $version" \
    test "$(zcat "$tree/usr/share/doc/snake/changelog.gz" | head -n 1)" = "snake ($version) unstable; urgency=medium"
copyright="$tree/usr/share/doc/snake/copyright"
check "the copyright file is machine-readable" \
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright"
for line in 'The Hershey Fonts were originally created by Dr. A. V. Hershey while' \
    'James Hurt' 'Copyright: 2012-2014 Andreas Schiffler'; do
    check "the copyright file holds '$line'" grep -qF "$line" "$copyright"
done
for f in "settings.dat" "high sco.txt" "help.txt" "labirint.dat"; do
    check "$f is the shipped one" cmp -s "$source/data/$f" "$tree/usr/share/games/snake/$f"
done
check "the fonts come from hershey-fonts-data, not from the package" \
    test -z "$(find "$tree" -name '*.jhf')"
check "the launcher names the installed program" \
    grep -qx 'program=${SNAKE_PROGRAM:-/usr/libexec/snake/snake}' "$tree/usr/games/snake"
check "the launcher names the installed data" \
    grep -qx 'data=${SNAKE_DATA:-/usr/share/games/snake}' "$tree/usr/games/snake"
check "the program is stripped" test -z "$(readelf -S "$tree/usr/libexec/snake/snake" | grep -E '\.symtab|\.debug_')"

# The packed launcher and program, pointed at the unpacked tree, in a fresh
# HOME: the main menu shows and the game directory is filled.
start_xvfb || finish
home="$work/home"
mkdir -p "$home"
play "$home/.local/share/snake" "$tree/usr/libexec/snake/snake" \
    env -i PATH="$PATH" HOME="$home" DISPLAY="$display" SNAKE_PROGRAM="$tree/usr/libexec/snake/snake" \
    SNAKE_DATA="$tree/usr/share/games/snake" sh "$tree/usr/games/snake"
for f in "settings.dat" "high sco.txt" "help.txt" "labirint.dat"; do
    check "the first run copies $f" cmp -s "$source/data/$f" "$home/.local/share/snake/$f"
done
finish
