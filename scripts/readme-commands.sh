#!/usr/bin/env bash
# Runs every command of the README's `sh` code blocks the way a reader would,
# after `make demo`: from a scratch folder that is a copy of the demo project
# and holds a copy of examples/demo and a link to the build folder, with the build folder on PATH and standard
# input at its end. DIR and p stand for a project folder and become a fresh
# copy of the compiled demo. A command passes when its program exists and
# its command line is accepted: any exit status but 2 (wrong command line),
# 126 and 127 (no such program). `make` and `ctest` lines only have their
# program looked up: they are what runs this script.
#   scripts/readme-commands.sh [BUILD_DIR]     (default: build)
set -euo pipefail
exec </dev/null

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
for tool in vxc vxc-lint vxc-dump vxc-lsp vxc-preview; do
  if [ ! -x "$build/$tool" ]; then
    echo "readme: $build/$tool is missing (run make demo first)" >&2
    exit 1
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work="$scratch/work"
cp -r "$root/examples/demo" "$work"
mkdir -p "$work/examples"
cp -r "$root/examples/demo" "$work/examples/demo"
ln -s "$build" "$work/build"
compiled="$scratch/compiled"
cp -r "$root/examples/demo" "$compiled"
(cd "$compiled" && "$build/vxc" --batch >/dev/null) || true

export PATH="$build:$PATH"
passed=0
failed=0
while IFS= read -r line; do
  cmd=${line%%#*}                     # the comment after the command
  cmd=$(echo "$cmd" | sed 's/[[:space:]]*$//')
  [ -z "$cmd" ] && continue
  # A fresh compiled project wherever the README writes DIR or p.
  project="$scratch/p$((passed + failed))"
  rm -rf "$project"
  cp -r "$compiled" "$project"
  cmd=$(echo "$cmd" | sed -E "s#(^|[[:space:]])(DIR|p)([[:space:]]|\$)#\\1$project\\3#g")
  first=${cmd%% *}
  [ "$first" = cd ] && first=$(echo "$cmd" | sed -E 's/.*&&[[:space:]]*([^ ]+).*/\1/')
  case "$first" in
    make | ctest)
      if command -v "$first" >/dev/null; then status=0; else status=127; fi
      ;;
    *)
      set +e
      (cd "$work" && timeout 120 bash -c "$cmd") </dev/null >"$scratch/out" 2>&1
      status=$?
      set -e
      ;;
  esac
  if [ "$status" = 2 ] || [ "$status" = 126 ] || [ "$status" = 127 ] || [ "$status" = 124 ]; then
    echo "readme: FAILED (status $status): $line" >&2
    [ -f "$scratch/out" ] && sed -n '1,20p' "$scratch/out" >&2
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
  rm -f "$scratch/out"
done < <(awk '/^```sh[[:space:]]*$/ {inside = 1; next} /^```/ {inside = 0; next} inside' "$root/README.md")

echo "readme commands: $passed passed, $failed failed"
[ "$failed" = 0 ]
