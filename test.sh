#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; with CI set, also checks the format and runs
# clang-tidy, builds the Debian package and checks it with lintian, runs the tests under ASan and UBSan,
# the libraries without Qt and SQLite cross-built for Windows and tested under wine, and each fuzz
# target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
. scripts/windows.sh
if [ -n "${CI:-}" ]; then
  kw_install_deps "${KW_WINDOWS_PACKAGES[@]}" "${KW_CI_PACKAGES[@]}"
  scripts/check-format.sh
else
  kw_install_deps
fi
kw_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j2 --timeout 300
if [ -n "${CI:-}" ]; then
  scripts/lint.sh build
  rm -rf build/package
  cpack --config build/CPackConfig.cmake -B build/package >/dev/null
  packaging/check-deb.sh build/package/kilometerwart_*_amd64.deb
  kw_build build-asan -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=ON -DKW_BUILD_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j2 --timeout 600
  kw_build_windows build-win
  kw_test_windows build-win
  fuzz/run.sh 45
fi
