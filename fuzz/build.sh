#!/usr/bin/env bash
# Builds the room-reading fuzz target with libFuzzer and AddressSanitizer, on demand only
# (not part of CI). Usage:
#   fuzz/build.sh [out-dir]          # default: build-fuzz/ in the checkout
#   <out-dir>/fuzz_room_read <out-dir>/corpus fuzz/corpus -max_total_time=600
# The model sources are compiled into the target with instrumentation; Qt is the system's.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
out="${1:-$root/build-fuzz}"
mkdir -p "$out"

need_install=0
command -v clang++ >/dev/null 2>&1 || need_install=1
if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  need_install=1
fi
if [ "$need_install" = 1 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "fuzz/build.sh: clang and libclang-rt-14-dev are missing; install them as root" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev
fi

qt_flags="$(pkg-config --cflags --libs Qt6Core)"

# shellcheck disable=SC2086  # the pkg-config flags are meant to split
clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer -fPIC \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Wall -Wextra -Wpedantic \
  -I"$root/src" \
  "$here/fuzz_room_read.cpp" \
  "$root"/src/models/*.cpp \
  $qt_flags \
  -o "$out/fuzz_room_read"

mkdir -p "$out/corpus"
echo "built $out/fuzz_room_read"
