#!/bin/sh
# Makes the Debian package from the test build's programs, unpacks it into a scratch root and runs the
# command-line converter from there, as installed: its data, man pages, completion and manual in place.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

# lintian checks it too where installed: an error fails the package script.
deb=$("$source/scripts/package" --build-dir "$build" --output "$work" | grep "\.deb$")
root=$work/root
dpkg-deb -x "$deb" "$root"

fail() {
  echo "$*" >&2
  exit 1
}

for file in usr/bin/varno usr/bin/varno-convert usr/bin/varno-worker \
    usr/share/varno/varnozuneformat.ini usr/share/varno/varnovideoformat.ini \
    usr/share/varno/manual/index.html usr/share/varno/manual/manual.css \
    usr/share/applications/varno.desktop usr/share/icons/hicolor/scalable/apps/varno.svg \
    usr/share/metainfo/org.example.varno.metainfo.xml \
    usr/share/man/man1/varno.1.gz usr/share/man/man1/varno-convert.1.gz usr/share/man/man1/varno-worker.1.gz \
    usr/share/bash-completion/completions/varno-convert \
    usr/share/doc/varno/copyright usr/share/doc/varno/changelog.gz; do
  [ -s "$root/$file" ] || fail "missing from the package: $file"
done
for ini in "$source"/data/*.ini; do
  [ -s "$root/usr/share/varno/$(basename "$ini")" ] || fail "format file not packaged: $(basename "$ini")"
done
dpkg-deb -f "$deb" Depends | grep -q 'libavcodec59' || fail "no media library among the dependencies"
(cd "$root" && dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./md5sums | md5sum --quiet -c -) || fail "md5sums"

# The programs' folder as installed: nobody's to write, so the settings go to the user's folder.
chmod a-w "$root/usr/bin"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
"$root/usr/bin/varno-convert" --help | grep -q -- '--list-profiles' || fail "--help"
"$root/usr/bin/varno-convert" --list-profiles >"$work/installed" || fail "--list-profiles"
# The build tree reads its own copies of the same format files.
"$build/bin/varno-convert" --list-profiles >"$work/built"
[ -s "$work/installed" ] || fail "no profiles listed"
cmp -s "$work/installed" "$work/built" || fail "the installed program lists other profiles"
"$root/usr/bin/varno-convert" --edition general --list-profiles | grep -q '^2101	' || fail "general edition"
[ ! -e "$root/usr/bin/varnozunevideoconverter.ini" ] || fail "settings written beside the installed program"

# The man page lists every option of --help.
zcat "$root/usr/share/man/man1/varno-convert.1.gz" >"$work/page"
for option in $("$root/usr/bin/varno-convert" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
  grep -q -- "$(printf '%s' "$option" | sed 's/-/\\\\-/g')" "$work/page" || fail "man page lacks $option"
done

# Completion of a profile code, with the two helpers of the bash-completion package stood in for.
PATH="$root/usr/bin:$PATH" bash -c '
  _init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
  _filedir() { COMPREPLY=(FILES); }
  source "$1"
  COMP_WORDS=(varno-convert --edition general --profile 210); COMP_CWORD=4; _varno_convert
  echo "${COMPREPLY[*]}"
  COMP_WORDS=(varno-convert --list-p); COMP_CWORD=1; _varno_convert
  echo "${COMPREPLY[*]}"
' sh "$root/usr/share/bash-completion/completions/varno-convert" >"$work/completed"
grep -qx '2100 2101 2102 2103 2104 2105 2106 2107 2108' "$work/completed" || fail "profile codes: $(cat "$work/completed")"
grep -qx -- '--list-profiles' "$work/completed" || fail "options: $(cat "$work/completed")"

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.varno.metainfo.xml" >/dev/null ||
    fail "metainfo does not validate"
fi
echo "packaged and ran $deb"
