#!/bin/sh
# Installs the build into a fresh prefix and checks what the desktop needs to offer the program: the
# programs (and the worker they convert in), the format-parameter files, the manual, the desktop entry with
# its icon and metainfo, and the command-line converter's completion.
#   install_test.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/varno bin/varno-convert bin/varno-worker share/varno/varnovideoformat.ini share/varno/varnozuneformat.ini \
    share/varno/manual/index.html share/metainfo/org.example.varno.metainfo.xml \
    share/bash-completion/completions/varno-convert \
    share/applications/varno.desktop share/icons/hicolor/scalable/apps/varno.svg; do
  if [ ! -s "$prefix/$file" ]; then
    echo "missing after install: $file" >&2
    exit 1
  fi
done
grep -qx 'Exec=varno %F' "$prefix/share/applications/varno.desktop"
grep -q '^<svg ' "$prefix/share/icons/hicolor/scalable/apps/varno.svg"
echo "installed into $prefix"
