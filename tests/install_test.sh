#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop gets:
# bin/zviewer that runs, the desktop entry (desktop-file-validate), the icon
# in the hicolor theme, and the manual page (man --warnings).
#   install_test.sh BUILD_DIR
set -u
BUILD=$1
for tool in desktop-file-validate man; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >"$PREFIX.log" 2>&1 || { cat "$PREFIX.log"; rm -f "$PREFIX.log"; fail "cmake --install failed"; }
rm -f "$PREFIX.log"
for f in bin/zviewer share/applications/zviewer.desktop share/icons/hicolor/scalable/apps/zviewer.svg \
         share/man/man1/zviewer.1; do
  [ -s "$PREFIX/$f" ] || fail "$f was not installed"
done
[ -x "$PREFIX/bin/zviewer" ] || fail "bin/zviewer is not executable"
"$PREFIX/bin/zviewer" --version | grep -qx 'zviewer [0-9.]*' || fail "the installed program does not run"

out=$(desktop-file-validate "$PREFIX/share/applications/zviewer.desktop" 2>&1) || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop entry: $out"
grep -qx 'Exec=zviewer' "$PREFIX/share/applications/zviewer.desktop" || fail "the desktop entry does not start zviewer"
grep -qx 'Icon=zviewer' "$PREFIX/share/applications/zviewer.desktop" || fail "the desktop entry names no icon"
grep -q '<svg' "$PREFIX/share/icons/hicolor/scalable/apps/zviewer.svg" || fail "the icon is not an SVG"

warnings=$(MANWIDTH=80 man --warnings -l "$PREFIX/share/man/man1/zviewer.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
# Every option of --help is in the manual.
for opt in $("$PREFIX/bin/zviewer" --help | grep -o -- '^  --[a-z-]*'); do
  MANWIDTH=200 man -l "$PREFIX/share/man/man1/zviewer.1" 2>/dev/null | grep -q -- "$opt" || fail "the manual lacks $opt"
done
echo "PASS: installed into $PREFIX"
