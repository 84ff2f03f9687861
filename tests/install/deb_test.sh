#!/usr/bin/env bash
# The Debian package as a user gets it: CPack builds it from the build
# folder, dpkg -x unpacks it into a temporary root, and the unpacked vxc
# tells its version and compiles a copy of the demo. Skipped (77) where
# dpkg-deb or cpack is missing, except on CI.
#   deb_test.sh BUILD SOURCE VERSION
set -euo pipefail
exec </dev/null
build=$1 source=$2 version=$3

for tool in dpkg-deb cpack; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "deb_test: $tool is missing" >&2
    [ -n "${CI:-}" ] && exit 1
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "deb_test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/pkg/vxc_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$work/pkg")"
# Read the control data once: grep -q in a pipe under pipefail can stop
# dpkg-deb with SIGPIPE and turn a match into a failure.
info=$(dpkg-deb --field "$deb" Package Version) || fail "dpkg-deb cannot read $(basename "$deb")"
grep -qx "Package: vxc" <<<"$info" || fail "the package is not named vxc: $info"
grep -qx "Version: $version" <<<"$info" || fail "the package's version is not $version: $info"
dpkg -x "$deb" "$work/root"

root=$work/root/usr
for f in bin/vxc bin/vxc-lint bin/vxc-dump share/man/man1/vxc.1 share/man/man1/vxc-lint.1 share/man/man1/vxc-dump.1 \
         share/doc/vxc/README.md share/doc/vxc/project-files.md; do
  [ -e "$root/$f" ] || fail "the package holds no /usr/$f"
done
grep -q "\"vxc $version\"" "$root/share/man/man1/vxc.1" || fail "vxc.1 does not name version $version"

out=$("$root/bin/vxc" --version)
case "$out" in
  "vxc v${version%%.*}."*) ;;
  *) fail "the installed vxc --version says '$out'" ;;
esac
for tool in vxc-lint vxc-dump; do
  [ "$("$root/bin/$tool" --version)" = "$tool ${out#vxc }" ] || fail "$tool --version differs from vxc's"
done

cp -r "$source/examples/demo" "$work/demo"
(cd "$work/demo" && "$root/bin/vxc" --batch >"$work/vxc.out") || fail "the installed vxc did not compile the demo"
grep -qx 'ERROR=0' "$work/vxc.out" || fail "the demo compiled with errors"
[ -s "$work/demo/kavon.bin" ] || fail "no kavon.bin"
"$root/bin/vxc-dump" --memory "$work/demo" >/dev/null || fail "the installed vxc-dump cannot read the demo"
echo "deb_test: $(basename "$deb") installs and compiles the demo"
