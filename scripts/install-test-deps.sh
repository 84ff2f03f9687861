#!/usr/bin/env bash
# Installs, on a Debian machine, what building and testing vxc needs and the
# machine lacks: a C++ compiler, CMake, make, GoogleTest, ImageMagick (the
# picture tests make and read BMP files with it), nlohmann-json (vxc-lint),
# libpng, FreeType and the DejaVu fonts (vxc-preview),
# Python's jsonschema with rfc3987 (the test of the lint's SARIF log),
# Neovim (the test of vxc-lsp with a real client), Chromium with
# chromedriver and Selenium (the test of vxc-preview's page in a browser),
# libmodbus and cpp-httplib (vxc-sim) and socat (the test of vxc-sim's
# serial bus);
# with --fuzz also clang and its libFuzzer runtime; with --demo only what the
# programs need (`make demo`); with --windows only what the Windows programs,
# their test under Wine and the release packages need (MinGW-w64, Wine, zip:
# `make windows`, `make test-windows`, `make dist`). Does nothing when all is there. Uses apt-get as root
# or through sudo without a password; otherwise names the missing packages
# and fails. Never reads standard input.
set -euo pipefail
exec </dev/null

fuzz=0
demo=0
windows=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) fuzz=1 ;;
    --demo) demo=1 ;;
    --windows) windows=1; demo=1 ;;
    *) echo "usage: $0 [--fuzz | --demo | --windows]" >&2; exit 2 ;;
  esac
done

have_lib() { compgen -G "/usr/lib/$1" >/dev/null || compgen -G "/usr/lib/*/$1" >/dev/null; }

need=()
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v make >/dev/null 2>&1 || need+=(make)
if [ "$demo" = 0 ]; then
  if [ ! -f /usr/include/gtest/gtest.h ] || ! have_lib "libgtest.a"; then need+=(libgtest-dev); fi
  if ! grep -q "ImageMagick" <<<"$(/usr/bin/convert -version 2>/dev/null)"; then need+=(imagemagick); fi
  # The lint's SARIF log is validated against its schema with jsonschema,
  # which checks URI formats with rfc3987.
  if ! /usr/bin/python3 -c 'import jsonschema' 2>/dev/null; then need+=(python3-jsonschema); fi
  if ! /usr/bin/python3 -c 'import rfc3987' 2>/dev/null; then need+=(python3-rfc3987); fi
  # vxc-lsp is tested with Neovim's built-in LSP client.
  command -v nvim >/dev/null 2>&1 || need+=(neovim)
  # vxc-preview's page is tested in headless Chromium through chromedriver
  # and Selenium.
  command -v chromium >/dev/null 2>&1 || need+=(chromium)
  command -v chromedriver >/dev/null 2>&1 || need+=(chromium-driver)
  /usr/bin/python3 -c 'import selenium' 2>/dev/null || need+=(python3-selenium)
  # vxc-sim's serial bus is tested over two pseudo-terminals joined by socat.
  command -v socat >/dev/null 2>&1 || need+=(socat)
fi
# The checker vxc-lint (and its tests) read and write JSON with nlohmann-json.
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
# vxc-preview writes its pictures with libpng and draws texts with FreeType
# in DejaVu Sans Mono.
if [ "$windows" = 0 ]; then
  [ -f /usr/include/png.h ] || need+=(libpng-dev)
  [ -f /usr/include/freetype2/ft2build.h ] || need+=(libfreetype-dev)
  [ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] || need+=(fonts-dejavu-core)
  # vxc-sim talks Modbus through libmodbus and serves its page with cpp-httplib.
  [ -f /usr/include/modbus/modbus.h ] || need+=(libmodbus-dev)
  [ -f /usr/include/httplib.h ] || need+=(libcpp-httplib-dev)
fi
if [ "$windows" = 1 ]; then
  # The Windows programs: MinGW-w64's compiler in its POSIX-threads flavour;
  # their test runs them under Wine (64-bit) with Python; `make dist` zips
  # them and builds the Debian package with CPack (dpkg-deb checks it).
  command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64)
  [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null 2>&1 || need+=(wine64)
  command -v python3 >/dev/null 2>&1 || need+=(python3)
  command -v zip >/dev/null 2>&1 || need+=(zip)
  command -v dpkg-deb >/dev/null 2>&1 || need+=(dpkg)
fi
if [ "$fuzz" = 1 ]; then
  # A fuzz target of one line, linked as the fuzz build links: proves clang
  # and the fuzzer and sanitizer runtimes together.
  probe_dir=$(mktemp -d)
  trap 'rm -rf "$probe_dir"' EXIT
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe_dir/probe.cpp"
  if ! clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" >/dev/null 2>&1; then
    need+=(clang libclang-rt-dev)
  fi
fi

[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  echo "vxc: these Debian packages are missing: ${need[*]}" >&2
  echo "vxc: install them as root with: apt-get install ${need[*]}" >&2
  exit 1
fi

echo "vxc: installing ${need[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq >/dev/null
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
