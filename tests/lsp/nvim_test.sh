#!/usr/bin/env bash
# Neovim's built-in LSP client against vxc-lsp on a fixture project with a
# wrong colour (tests/fixtures/lint_base with lint_kolor_256 laid over it):
# it must receive the finding, the type names at TYP=, the register name's
# definition, the hover of a key and the blocks as symbols. Everything happens in a folder of the test's own.
#   tests/lsp/nvim_test.sh BUILD_DIR
set -euo pipefail
exec </dev/null
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
if ! command -v nvim >/dev/null; then
  echo "nvim_test: Neovim is not installed (scripts/install-test-deps.sh installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/tests/fixtures/lint_base" "$work/p"
cp -r "$root/tests/fixtures/lint_kolor_256/." "$work/p/"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" \
  XDG_CACHE_HOME="$work/cache"
VXC_LSP="$build/vxc-lsp" PROJECT="$work/p" OUT="$work/out" \
  timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $root/tests/lsp/nvim.lua" >"$work/nvim.log" 2>&1 || true
expected=$(cat <<'END'
diagnostic 8 KOLOR: green 256 is out of range 0..255 | note: the compiler stores green 0
completion 30 TXT
definition rejestry.txt 0
hover **X=** the X coordinate of the object's top left corner, in pixels; 0..480
symbol Napis TXT
symbol Pasek BMP
END
)
if [ "$(cat "$work/out" 2>/dev/null)" != "$expected" ]; then
  echo "nvim_test: Neovim's client got" >&2
  cat "$work/out" >&2 2>/dev/null || echo "(nothing)" >&2
  echo "expected" >&2
  echo "$expected" >&2
  cat "$work/nvim.log" >&2
  exit 1
fi
echo "nvim_test: diagnostics, completion, definition, hover and symbols reached Neovim"
