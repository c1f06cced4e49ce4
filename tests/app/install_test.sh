#!/bin/sh
# Installs the build into a fresh prefix and checks what the desktop needs to offer the program: the
# programs (and the worker they convert in), the format-parameter files, the desktop entry and its icon.
#   install_test.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/varno bin/varno-convert bin/varno-worker share/varno/varnovideoformat.ini share/varno/varnozuneformat.ini \
    share/applications/varno.desktop share/icons/hicolor/scalable/apps/varno.svg; do
  if [ ! -s "$prefix/$file" ]; then
    echo "missing after install: $file" >&2
    exit 1
  fi
done
grep -qx 'Exec=varno %F' "$prefix/share/applications/varno.desktop"
grep -q '^<svg ' "$prefix/share/icons/hicolor/scalable/apps/varno.svg"
echo "installed into $prefix"
