#!/usr/bin/env bash
# Checks scripts/package's --help and the options it refuses, then
# builds the Debian package with scripts/package and checks it: one
# BUILD_DIR/wriggle_<version>_<arch>.deb; its fields and computed dependencies,
# no Conflicts; exactly the files of Debian's games layout, none of them a
# file of a Debian package (where apt-file knows the archive's contents); no
# lintian error or warning; a valid desktop entry and AppStream metadata; the
# version in the man page, the metadata and the changelog; the notices and the
# README; the packed program and launcher showing the main menu under Xvfb and
# filling a fresh game directory; and, as root, the package installed with
# dpkg into a scratch root after Debian's bsdgames, both games run from there
# (as another user, or where bsdgames cannot be downloaded, a "SKIPPED:" line
# says so, and scripts/test's closing lines name it).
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
not_grep() {  # not_grep PATTERN FILE: no line of FILE matches
    ! grep -q "$1" "$2"
}

# scripts/package --help prints its usage and builds nothing; an unknown
# option or a second argument is refused in one line with 2. A build
# directory named after one would show in the source tree, where a relative
# BUILD_DIR goes.
package_options() {  # package_options ARGUMENT...: sets $status, $stdout, $stderr
    stdout=$("$source/scripts/package" "$@" 2>"$work/options.err")
    status=$? stderr=$(cat "$work/options.err")
    local argument
    for argument in "$@"; do
        check "scripts/package $* makes no $argument" test ! -e "$source/$argument"
    done
}
package_options --help
check "scripts/package --help ends with 0 (got $status: $stderr)" test "$status" -eq 0
check "scripts/package --help prints its usage first: $stdout" \
    test "$(head -n 1 <<<"$stdout")" = "Usage: scripts/package [BUILD_DIR]"
check "scripts/package --help names the package it makes" grep -qF 'BUILD_DIR/wriggle_<version>_<arch>.deb' <<<"$stdout"
check "scripts/package --help prints nothing on standard error" test -z "$stderr"
for refused in "--bogus|unknown option '--bogus'" "-x|unknown option '-x'" \
    "one two|one build directory at most"; do
    read -ra words <<<"${refused%%|*}"
    package_options "${words[@]}"
    check "scripts/package ${words[*]} ends with 2 (got $status)" test "$status" -eq 2
    check "scripts/package ${words[*]} is refused in one line: $stderr" \
        test "$stderr" = "scripts/package: ${refused#*|}; usage: scripts/package [BUILD_DIR]"
    check "scripts/package ${words[*]} prints nothing on standard output" test -z "$stdout"
done

# One package, named by its version and the machine's architecture.
if ! "$source/scripts/package" "$build" >"$work/package.log" 2>&1; then
    cat "$work/package.log" >&2
    check "scripts/package succeeds" false
    finish
fi
deb="$build/wriggle_${version}_$(dpkg --print-architecture).deb"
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
check "Package: wriggle" test "$(field Package)" = wriggle
check "Version: $version" test "$(field Version)" = "$version"
check "Section: games" test "$(field Section)" = games
depends=$(field Depends)
echo "Depends: $depends"
for dep in 'hershey-fonts-data' 'libsdl2-2\.0-0 \(>= [0-9.]+\)' 'libc6 \(>= [0-9.]+\)' \
    'libstdc\+\+6 \(>= [0-9.]+\)'; do
    check "the package depends on $dep" grep -Eq "(^|, )$dep(,|$)" <<<"$depends"
done

# Exactly these files, owned by root, the launcher and the three programs
# executable.
expected="-rwxr-xr-x ./usr/games/wriggle
-rwxr-xr-x ./usr/libexec/wriggle/wriggle
-rwxr-xr-x ./usr/libexec/wriggle/wriggle-dir
-rwxr-xr-x ./usr/libexec/wriggle/wriggle-replay
-rw-r--r-- ./usr/share/applications/wriggle.desktop
-rw-r--r-- ./usr/share/doc/wriggle/README.md.gz
-rw-r--r-- ./usr/share/doc/wriggle/changelog.gz
-rw-r--r-- ./usr/share/doc/wriggle/copyright
-rw-r--r-- ./usr/share/games/wriggle/help.txt
-rw-r--r-- ./usr/share/games/wriggle/high sco.txt
-rw-r--r-- ./usr/share/games/wriggle/labirint.dat
-rw-r--r-- ./usr/share/games/wriggle/settings.dat
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/wriggle.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/wriggle.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/wriggle.png
-rw-r--r-- ./usr/share/lintian/overrides/wriggle
-rw-r--r-- ./usr/share/man/man6/wriggle.6.gz
-rw-r--r-- ./usr/share/metainfo/org.example.wriggle.metainfo.xml"
listing=$(dpkg-deb -c "$deb")
files=$(grep -v '^d' <<<"$listing" |
    sed -E 's/^([^ ]+) +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +(.*)$/\1 \2/' | LC_ALL=C sort -k 2)
check "the package holds exactly the game's files: $(diff <(echo "$expected") <(echo "$files") | grep '^[<>]')" \
    test "$files" = "$expected"
check "every entry is root's" test -z "$(awk '$2 != "root/root"' <<<"$listing")"
for relation in Conflicts Breaks Replaces Provides; do
    check "the package declares no $relation" test -z "$(field "$relation")"
done

# No file of the package is a file of a Debian package: apt-file's index of
# the archive's Contents, which scripts/install-deps test installs and fetches
# (/usr/bin/env, of coreutils, proves the index is there).
if command -v apt-file >/dev/null && apt-file search -F /usr/bin/env >/dev/null 2>&1; then
    sed -E 's/^[^ ]+ \.//' <<<"$files" >"$work/paths"
    owners=$(apt-file search -F -f "$work/paths" 2>&1)
    check "no file of the package is in the archive: ${owners:-none}" test -z "$owners"
else
    check "apt-file and its index of the archive's contents are here (scripts/install-deps test installs apt-file and runs apt-file update)" false
fi

# lintian: no error and no warning (what it only notes is printed).
lintian --fail-on error,warning -EvIL +pedantic "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
sed 's/^/lintian: /' "$work/lintian.log"
check "lintian finds no error or warning" test "$lintian_status" -eq 0

# The unpacked tree.
tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
check "the desktop entry is valid" desktop-file-validate "$tree/usr/share/applications/wriggle.desktop"
check "the AppStream metadata is valid" \
    appstreamcli validate --no-net "$tree/usr/share/metainfo/org.example.wriggle.metainfo.xml"
check "the installed tree's AppStream data is valid" appstreamcli validate-tree --no-net "$tree"
check "the AppStream release is $version" \
    grep -q "<release version=\"$version\"" "$tree/usr/share/metainfo/org.example.wriggle.metainfo.xml"
check "man 6 wriggle names $version" \
    grep -q "^\.TH WRIGGLE 6 [0-9-]* \"wriggle $version\"" <(zcat "$tree/usr/share/man/man6/wriggle.6.gz")
check "the man page names the installed data" \
    grep -qF /usr/share/games/wriggle <(zcat "$tree/usr/share/man/man6/wriggle.6.gz")
check "the changelog's newest entry is $version" \
    test "$(zcat "$tree/usr/share/doc/wriggle/changelog.gz" | head -n 1)" = "wriggle ($version) unstable; urgency=medium"
copyright="$tree/usr/share/doc/wriggle/copyright"
check "the README is shipped" cmp -s "$source/README.md" <(zcat "$tree/usr/share/doc/wriggle/README.md.gz")
check "the copyright file is machine-readable" \
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright"
for line in 'The Hershey Fonts were originally created by Dr. A. V. Hershey while' \
    'James Hurt' 'Copyright: 2012-2014 Andreas Schiffler'; do
    check "the copyright file holds '$line'" grep -qF "$line" "$copyright"
done
for f in "settings.dat" "high sco.txt" "help.txt" "labirint.dat"; do
    check "$f is the shipped one" cmp -s "$source/data/$f" "$tree/usr/share/games/wriggle/$f"
done
check "the fonts come from hershey-fonts-data, not from the package" \
    test -z "$(find "$tree" -name '*.jhf')"
check "the launcher names the installed program" \
    grep -qx 'program=${SNAKE_PROGRAM:-/usr/libexec/wriggle/wriggle}' "$tree/usr/games/wriggle"
check "the launcher names the installed data" \
    grep -qx 'data=${SNAKE_DATA:-/usr/share/games/wriggle}' "$tree/usr/games/wriggle"
check "the launcher names the installed replay program" \
    grep -qx 'replay_program=${SNAKE_REPLAY_PROGRAM:-/usr/libexec/wriggle/wriggle-replay}' "$tree/usr/games/wriggle"
check "the launcher names the installed directory program" \
    grep -qx 'directory_program=${SNAKE_DIR_PROGRAM:-/usr/libexec/wriggle/wriggle-dir}' "$tree/usr/games/wriggle"
check "the packed launcher's --version is wriggle $version" \
    test "$(sh "$tree/usr/games/wriggle" --version)" = "wriggle $version"
for program in wriggle wriggle-dir wriggle-replay; do
    check "libexec's $program is stripped" \
        test -z "$(readelf -S "$tree/usr/libexec/wriggle/$program" | grep -E '\.symtab|\.debug_')"
done

# The packed launcher and program, pointed at the unpacked tree, in a fresh
# HOME: the main menu shows and the game directory is filled.
start_xvfb || finish
home="$work/home"
mkdir -p "$home"
play "$home/.local/share/wriggle" "$tree/usr/libexec/wriggle/wriggle" \
    env -i PATH="$PATH" HOME="$home" DISPLAY="$display" SNAKE_PROGRAM="$tree/usr/libexec/wriggle/wriggle" \
    SNAKE_DIR_PROGRAM="$tree/usr/libexec/wriggle/wriggle-dir" SNAKE_DATA="$tree/usr/share/games/wriggle" \
    sh "$tree/usr/games/wriggle"
for f in "settings.dat" "high sco.txt" "help.txt" "labirint.dat"; do
    check "the first run copies $f" cmp -s "$source/data/$f" "$home/.local/share/wriggle/$f"
done

# Beside bsdgames: Debian's own package, then this one, installed by dpkg into
# a scratch root of their own. bsdgames' maintainer scripts are left out
# (they set up its score files under the real /var/games); the files are
# what can clash. Then each game runs from there.
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: the install beside bsdgames (dpkg installs only as root)"
    finish
fi
if ! (cd "$work" && apt-get download bsdgames >"$work/download.log" 2>&1); then
    sed 's/^/apt-get download: /' "$work/download.log"
    echo "SKIPPED: the install beside bsdgames (bsdgames cannot be downloaded here)"
    finish
fi
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg-deb -R "$work"/bsdgames_*.deb "$work/bsdgames"
rm -f "$work/bsdgames/DEBIAN/"{preinst,postinst,prerm,postrm}
dpkg-deb -b "$work/bsdgames" "$work/bsdgames.deb" >/dev/null
install_in_root() {  # install_in_root DEB: dpkg -i into the scratch root
    dpkg --root="$root" --force-depends -i "$1" >"$work/dpkg.log" 2>&1 ||
        { sed 's/^/dpkg: /' "$work/dpkg.log" >&2; return 1; }
}
check "bsdgames installs into the scratch root" install_in_root "$work/bsdgames.deb"
check "then $(basename "$deb") installs beside it" install_in_root "$deb"
check "dpkg found no file of one in the other" not_grep "trying to overwrite" "$work/dpkg.log"
installed=$(dpkg --root="$root" -l | awk '$1 == "ii" {print $2}' | tr '\n' ' ')
check "both packages are installed ($installed)" test "$installed" = "bsdgames wriggle "
check "/usr/games/snake is bsdgames'" test "$(dpkg --root="$root" -S /usr/games/snake | cut -d: -f1)" = bsdgames
check "/usr/games/wriggle is ours" test "$(dpkg --root="$root" -S /usr/games/wriggle | cut -d: -f1)" = wriggle

# bsdgames' snake in a terminal: q ends it with its count of moves.
(sleep 1; printf q) | TERM=xterm timeout 20 script -qec "$root/usr/games/snake" /dev/null >"$work/bsd.log" 2>&1
status=$?
check "bsdgames' snake ends with 0 (got $status)" test "$status" -eq 0
check "bsdgames' snake played: $(tr -cd '[:print:]' <"$work/bsd.log" | grep -o 'You made.*' || echo nothing)" \
    grep -q "You made [0-9]* moves" "$work/bsd.log"
# And this game, from its installed files, in the window.
home="$work/home beside"
mkdir -p "$home"
play "$home/.local/share/wriggle" "$root/usr/libexec/wriggle/wriggle" \
    env -i PATH="$PATH" HOME="$home" DISPLAY="$display" SNAKE_PROGRAM="$root/usr/libexec/wriggle/wriggle" \
    SNAKE_DIR_PROGRAM="$root/usr/libexec/wriggle/wriggle-dir" SNAKE_DATA="$root/usr/share/games/wriggle" \
    sh "$root/usr/games/wriggle"
finish
