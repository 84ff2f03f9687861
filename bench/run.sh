#!/usr/bin/env bash
# `make bench`: builds vxc in Release, generates the benchmark projects once
# and times, alternating the runs:
#   - vxc compiling the project (standard input from /dev/null);
#   - the objcopy pair: `objcopy -I binary -O ihex` and `objcopy -I ihex -O
#     binary` on the same image bytes (the project's kavon.bin);
#   - the I/O floor: `cat` reading every input file of the project and
#     writing as many bytes as vxc writes (both HEX images, adresy.h of both
#     passes, kavon.bin); a file of zero bytes makes up the difference.
# It prints the medians, the ratios, vxc's peak resident memory, the same for
# the half-size project, the block-name and register-list growth, vxc-lint
# checking the project with the register list of 1,000,000 lines against vxc
# compiling it, vxc-lsp's diagnostics after a change of one screen file of
# the full project (bench/lsp_time.py), vxc-preview drawing every screen of
# the full project (and writing its index.html) against vxc compiling it,
# vxc-sim's processor time and memory under a page's load (bench/sim_load.py,
# BENCH_SIM_SECONDS long, default 10), and runs the micro-benchmarks.
#
# Settings: BENCH_RUNS (runs of each command, default 7), BENCH_BUILD (build
# folder, default build-bench), BENCH_MICRO=0 to skip the micro-benchmarks,
# BENCH_VXC (the vxc binary to time, default the one built here).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
RUNS=${BENCH_RUNS:-7}
WORK=$BUILD/bench-work

# --- tools -----------------------------------------------------------------
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
command -v objcopy >/dev/null || missing+=(binutils)
command -v python3 >/dev/null || missing+=(python3)
[ -x /usr/bin/time ] || missing+=(time)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
[ -f /usr/include/png.h ] || missing+=(libpng-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: installing ${missing[*]}"
  if [ "$(id -u)" = 0 ]; then SUDO=""; elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then SUDO="sudo -n"; else
    echo "bench: please install these Debian packages first: ${missing[*]}" >&2
    exit 1
  fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# --- build -----------------------------------------------------------------
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVXC_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target vxc vxc_genproject vxc_microbench vxc-lint vxc-lsp \
  vxc-preview >/dev/null
# BENCH_VXC times another vxc binary (an older build, say) on the same
# projects; the generator and the micro-benchmarks are this tree's.
# vxc-sim needs libmodbus and cpp-httplib; without them its figure is left out.
sim_ok=1
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target vxc-sim vxc-dump >/dev/null 2>&1 || sim_ok=0
VXC=${BENCH_VXC:-$BUILD/vxc}
GEN=$BUILD/bench/vxc_genproject
LINT=$BUILD/vxc-lint
LSP=$BUILD/vxc-lsp
PREVIEW=$BUILD/vxc-preview

# --- projects --------------------------------------------------------------
rm -rf "$WORK"
mkdir -p "$WORK"
gen() { local name=$1; shift; printf '  %-10s ' "$name"; "$GEN" "$WORK/$name" "$@"; }
echo "Generating the projects in $WORK"
gen full
gen half --scale 0.5
gen blocks1536 --blocks 1536
gen blocks3072 --blocks 3072
gen names10k --names 10000
gen names1m --names 1000000

compile() { (cd "$WORK/$1" && "$VXC" </dev/null >/dev/null); }
# Every generated project must compile without an error.
for p in full half blocks1536 blocks3072 names10k names1m; do
  status=0
  out=$(cd "$WORK/$p" && "$VXC" </dev/null) || status=$?
  if [ "$status" != 0 ] || ! grep -qx 'ERROR=0' <<<"$out" || [ ! -s "$WORK/$p/kavon.bin" ]; then
    echo "bench: the $p project did not compile with ERROR=0 (exit status $status):" >&2
    grep -E '^(ERROR|WARNING)' <<<"$out" | head -20 >&2
    exit 1
  fi
  grep -qx 'WARNING=0' <<<"$out" || echo "bench: note: the $p project compiles with $(grep -x 'WARNING=[0-9]*' <<<"$out")"
done

# The checker ends with 0 or 1 (findings); anything else is a failure of it.
status=0
(cd "$WORK/names1m" && "$LINT" </dev/null >/dev/null 2>"$WORK/names1m-lint.err") || status=$?
if [ "$status" -gt 1 ]; then
  echo "bench: vxc-lint failed on the names1m project (exit status $status):" >&2
  head -20 "$WORK/names1m-lint.err" >&2
  exit 1
fi
check() { (cd "$WORK/$1" && "$LINT" </dev/null >/dev/null 2>&1) || true; }

# vxc-preview draws the full project into a folder of its own; a failure of
# it is reported and its figure left out, the rest of the bench goes on.
draw() { (cd "$WORK/full" && "$PREVIEW" --out "$WORK/full-preview" </dev/null >/dev/null 2>&1); }
preview_ok=1
if ! (cd "$WORK/full" && "$PREVIEW" --out "$WORK/full-preview" </dev/null >/dev/null 2>"$WORK/full-preview.err"); then
  preview_ok=0
  echo "bench: note: vxc-preview failed on the full project; its figure is left out:" >&2
  head -5 "$WORK/full-preview.err" >&2
fi

size() { stat -c %s "$@" | awk '{s += $1} END {print s + 0}'; }
# The objcopy pair and the floor, prepared beside each of the two projects.
for p in full half; do
  d=$WORK/$p
  mkdir -p "$WORK/$p-objcopy" "$WORK/$p-floor"
  cp "$d/kavon.bin" "$WORK/$p-objcopy/image.bin"
  # Every input: the project, controller, screen, list and register files
  # (the outputs are no .txt files) and the pictures.
  inputs=$(cd "$d" && ls ./*.txt ./*.bmp 2>/dev/null | sed "s|^\./|$d/|")
  echo "$inputs" >"$WORK/$p-floor/inputs"
  in_bytes=$(size $inputs)
  out_bytes=$(($(size "$d/projekt.pre" "$d/projekt.hex" "$d/kavon.bin") + 2 * $(size "$d/adresy.h")))
  head -c $((out_bytes - in_bytes)) /dev/zero >"$WORK/$p-floor/filler"
  echo "$out_bytes" >"$WORK/$p-floor/out_bytes"
  echo "$in_bytes" >"$WORK/$p-floor/in_bytes"
done
objcopy_pair() {
  (cd "$WORK/$1-objcopy" && objcopy -I binary -O ihex image.bin image.hex && objcopy -I ihex -O binary image.hex back.bin)
}
floor() { cat $(cat "$WORK/$1-floor/inputs") "$WORK/$1-floor/filler" >"$WORK/$1-floor/out.bin"; }

# --- timing ----------------------------------------------------------------
# Each run records its elapsed time and, as the machine may be shared, its
# processor time (user and system, the command's children included).
declare -A times cpus
timed() {  # timed KEY command...
  local out r u s
  out=$( { TIMEFORMAT='%R %U %S'; time "${@:2}" >/dev/null 2>&1; } 2>&1)
  read -r r u s <<<"$out"
  times[$1]+="$r "
  cpus[$1]+="$(awk -v u="$u" -v s="$s" 'BEGIN {printf "%.3f", u + s}') "
}
median_of() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
median() { median_of "${times[$1]}"; }
cpu() { median_of "${cpus[$1]}"; }
peak() {  # median peak resident memory of vxc in kB
  for _ in 1 2 3; do (cd "$WORK/$1" && /usr/bin/time -f %M "$VXC" </dev/null 2>&1 >/dev/null | tail -1); done | sort -n | sed -n 2p
}

echo "Timing, $RUNS runs of each command, alternating"
for _ in $(seq "$RUNS"); do
  for p in full half; do
    timed "vxc-$p" compile "$p"
    timed "objcopy-$p" objcopy_pair "$p"
    timed "floor-$p" floor "$p"
  done
  for p in blocks1536 blocks3072 names10k names1m; do timed "vxc-$p" compile "$p"; done
  timed lint-names1m check names1m
  if [ "$preview_ok" = 1 ]; then timed preview-full draw; fi
done

# --- report ----------------------------------------------------------------
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.2f", k / 1024}'; }
verdict() { awk -v v="$1" -v lim="$2" 'BEGIN {print (v <= lim) ? "met" : "NOT met"}'; }

echo
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores," \
  "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo); load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '\n%-13s %12s %9s %11s %9s %12s %10s %10s\n' project "image bytes" "vxc s" "objcopy s" "floor s" "vxc/objcopy" "vxc/floor" "peak MB"
declare -A rss
for p in full half; do
  rss[$p]=$(peak "$p")
  image=$(grep -o 'Projekt=[0-9]*' <(cd "$WORK/$p" && "$VXC" </dev/null) | cut -d= -f2 | sed 's/^0*//')
  v=$(median "vxc-$p") o=$(median "objcopy-$p") f=$(median "floor-$p")
  printf '%-13s %12s %9.3f %11.3f %9.3f %12s %10s %10s\n' "$p elapsed" "$image" "$v" "$o" "$f" "$(ratio "$v" "$o")" \
    "$(ratio "$v" "$f")" "$(mb "${rss[$p]}")"
  v=$(cpu "vxc-$p") o=$(cpu "objcopy-$p") f=$(cpu "floor-$p")
  printf '%-13s %12s %9.3f %11.3f %9.3f %12s %10s\n' "$p cpu" "" "$v" "$o" "$f" "$(ratio "$v" "$o")" "$(ratio "$v" "$f")"
done
v_full=$(median vxc-full) v_half=$(median vxc-half)
b1=$(median vxc-blocks1536) b2=$(median vxc-blocks3072)
n1=$(median vxc-names10k) n2=$(median vxc-names1m)
list_mb=$(mb $(($(size "$WORK/names1m/rejestry.txt") / 1024)))
rss_n1=$(peak names10k) rss_n2=$(peak names1m)
echo
printf 'growth full/half:           time %sx (cpu %sx), peak memory %+.2f MB\n' "$(ratio "$v_full" "$v_half")" "$(ratio "$(cpu vxc-full)" "$(cpu vxc-half)")" "$(awk -v a="${rss[full]}" -v b="${rss[half]}" 'BEGIN {print (a - b) / 1024}')"
printf 'blocks 3072/1536:           %.3f s / %.3f s = %sx (cpu %sx)\n' "$b2" "$b1" "$(ratio "$b2" "$b1")" \
  "$(ratio "$(cpu vxc-blocks3072)" "$(cpu vxc-blocks1536)")"
printf 'register list 1M/10k names: %.3f s / %.3f s = %sx (cpu %sx); peak memory %s MB / %s MB (list %s MB)\n' \
  "$n2" "$n1" "$(ratio "$n2" "$n1")" "$(ratio "$(cpu vxc-names1m)" "$(cpu vxc-names10k)")" "$(mb "$rss_n2")" "$(mb "$rss_n1")" "$list_mb"
lint_rss=$(for _ in 1 2 3; do (cd "$WORK/names1m" && /usr/bin/time -f %M "$LINT" </dev/null 2>&1 >/dev/null | tail -1); done | sort -n | sed -n 2p)
l=$(median lint-names1m)
printf 'vxc-lint, 1M names:         %.3f s against vxc %.3f s = %sx (cpu %.3f s / %.3f s = %sx); peak memory %s MB; %s findings\n' \
  "$l" "$n2" "$(ratio "$l" "$n2")" "$(cpu lint-names1m)" "$(cpu vxc-names1m)" "$(ratio "$(cpu lint-names1m)" "$(cpu vxc-names1m)")" \
  "$(mb "$lint_rss")" "$(grep -c -E ': (error|warning): ' "$WORK/names1m-lint.err" || true)"
screen=$(cd "$WORK/full" && grep -c '^</>' ekran0.txt)
lsp=$(python3 "$ROOT/bench/lsp_time.py" "$LSP" "$WORK/full" ekran0.txt)
printf 'vxc-lsp, full project:      %.3f s from a change of ekran0.txt (%s blocks) to its diagnostics (median of 11)\n' "$lsp" "$screen"
if [ "$preview_ok" = 1 ]; then
  pv=$(median preview-full)
  printf 'vxc-preview, full project:  %.3f s for %s screens and index.html against vxc %.3f s = %sx (cpu %.3f s / %.3f s = %sx)\n' \
    "$pv" "$(ls "$WORK/full-preview" | grep -c '\.png$')" "$v_full" "$(ratio "$pv" "$v_full")" "$(cpu preview-full)" \
    "$(cpu vxc-full)" "$(ratio "$(cpu preview-full)" "$(cpu vxc-full)")"
fi
echo
echo "Targets (elapsed times, as measured above):"
echo "  full <= 0.4x objcopy pair:       $(verdict "$(ratio "$v_full" "$(median objcopy-full)")" 0.4)"
echo "  full <= 1.5x I/O floor:          $(verdict "$(ratio "$v_full" "$(median floor-full)")" 1.5)"
echo "  full <= 2.1x half:               $(verdict "$(ratio "$v_full" "$v_half")" 2.1)"
echo "  3072 blocks <= 2.1x 1536 blocks: $(verdict "$(ratio "$b2" "$b1")" 2.1)"
echo "  peak memory <= 6 MB (full):      $(verdict "$(mb "${rss[full]}")" 6)"
echo "  full - half < 0.5 MB:            $(verdict "$(awk -v a="${rss[full]}" -v b="${rss[half]}" 'BEGIN {print (a - b) / 1024}')" 0.4999)"
echo "  1M names <= 3x 10k names:        $(verdict "$(ratio "$n2" "$n1")" 3)"
echo "  vxc-lint 1M names <= 10x vxc:    $(verdict "$(ratio "$l" "$n2")" 10)"
echo "  vxc-lsp diagnostics < 0.05 s:    $(verdict "$lsp" 0.0499)"
if [ "$preview_ok" = 1 ]; then
  echo "  vxc-preview full <= 2x vxc full: $(verdict "$(ratio "$pv" "$v_full")" 2)"
fi

if [ "$sim_ok" = 1 ]; then
  echo
  python3 "$ROOT/bench/sim_load.py" "$BUILD/vxc" "$BUILD/vxc-sim" "$WORK" "${BENCH_SIM_SECONDS:-10}" ||
    echo "bench: note: the vxc-sim load run failed; its figure is left out" >&2
else
  echo
  echo "bench: note: vxc-sim is not built (libmodbus-dev, libcpp-httplib-dev); its figure is left out" >&2
fi

if [ "${BENCH_MICRO:-1}" != 0 ]; then
  echo
  echo "Micro-benchmarks"
  "$BUILD/bench/vxc_microbench" --benchmark_min_time=0.2 2>&1 | grep -v 'Library was built as DEBUG'
fi
