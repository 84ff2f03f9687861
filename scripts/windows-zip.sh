#!/usr/bin/env bash
# `make dist`: the Windows release, dist/vxc-<version>-win64.zip, from the
# programs of the Windows build: vxc.exe, vxc-lint.exe and vxc-dump.exe, the
# docs as Markdown, the demo project and CZYTAJ.txt (how to use it by a
# double click, in Polish). The version is the build's (vxc_version.h).
#   scripts/windows-zip.sh BUILD-WINDOWS DIST
set -euo pipefail
exec </dev/null
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
dist=$2

version=$(sed -n 's/^#define VXC_VERSION "\(.*\)"$/\1/p' "$build/generated/vxc_version.h")
[ -n "$version" ] || { echo "windows-zip: no version in $build/generated/vxc_version.h" >&2; exit 1; }
name=vxc-$version-win64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

mkdir -p "$stage/$name/docs" "$dist"
for exe in vxc vxc-lint vxc-dump; do
  [ -f "$build/$exe.exe" ] || { echo "windows-zip: $build/$exe.exe is missing (make windows)" >&2; exit 1; }
  cp "$build/$exe.exe" "$stage/$name/"
done
cp "$root"/docs/*.md "$stage/$name/docs/"
cp "$root/README.md" "$stage/$name/"
cp -r "$root/examples/demo" "$stage/$name/demo"
# Notepad of every Windows version shows CR LF lines.
sed "s/@VERSION@/$version/; s/\$/\r/" "$root/packaging/windows/CZYTAJ.txt" >"$stage/$name/CZYTAJ.txt"

# The same files give the same archive: fixed times, names in order.
find "$stage/$name" -exec touch -h -d "@${SOURCE_DATE_EPOCH:-0}" {} +
out=$(cd "$dist" && pwd)/$name.zip
rm -f "$out"
(cd "$stage" && find "$name" | LC_ALL=C sort | zip -q -X -D "$out" -@)
echo "$dist/$name.zip"
