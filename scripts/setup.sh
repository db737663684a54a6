#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install the Debian packages that are
# missing (only those), then configure and build into the given directory.
# Usage: scripts/setup.sh BUILD_DIR [cmake options...] -- [build targets...]
set -euo pipefail

need_pkgs() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2
    apt-get install -y -qq "${missing[@]}" >&2
  fi
}

build_dir=$1; shift
cmake_args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
[ $# -gt 0 ] && shift
targets=("$@")

# MPICH: pmcount-mpi and its tests (pmcount itself links no MPI).
# pybind11 and the Python headers: the Python module pmcount (pytest runs its tests).
pkgs=(g++ cmake make zlib1g-dev libgmp-dev libboost-dev libcadical-dev mpich libmpich-dev pybind11-dev python3-dev)
for a in "${cmake_args[@]}"; do
  [ "$a" = "-DPMCOUNT_TESTS=OFF" ] && tests_off=1
  # The fuzz targets and the sanitizer build need clang and its runtime
  # libraries (libFuzzer, ASan, UBSan).
  case "$a" in
    -DPMCOUNT_FUZZ=ON | -DCMAKE_CXX_COMPILER=clang*) pkgs+=(clang libclang-rt-dev) ;;
  esac
done
[ -z "${tests_off:-}" ] && pkgs+=(libgtest-dev python3-pytest)
need_pkgs "${pkgs[@]}"

root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$root/$build_dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/$build_dir" -DCMAKE_BUILD_TYPE=Release "${cmake_args[@]}" >&2
fi
jobs=$(nproc 2>/dev/null || echo 2)
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$root/$build_dir" -j "$jobs" --target "${targets[@]}" >&2
else
  cmake --build "$root/$build_dir" -j "$jobs" >&2
fi
