# The Windows side on Linux: cross build of every library without Qt and SQLite with mingw-w64, and
# their GoogleTest programs run under wine. Sourced by test.sh; needs deps.sh.
KW_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest)
KW_WINE_TIMEOUT=${KW_WINE_TIMEOUT:-600}

# GoogleTest for mingw-w64, built from the sources Debian's googletest package puts in /usr/src.
kw_build_windows_gtest() {
  local dir=$1
  [ -f "$dir/install/lib/cmake/GTest/GTestConfig.cmake" ] && return 0
  cmake -S /usr/src/googletest -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$dir/install" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$dir/build" -j"$(nproc)" >/dev/null
  cmake --install "$dir/build" >/dev/null
}

kw_build_windows() {
  local dir=$1
  kw_build_windows_gtest "$dir/googletest"
  kw_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DKW_LOGIC_ONLY=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGTest_DIR="$dir/googletest/install/lib/cmake/GTest"
}

# Runs every test program of the cross build under wine, in a fresh wine prefix that is removed
# afterwards. Quiet, without a display, and each wine call bounded: a hanging wine fails the run.
kw_test_windows() {
  local dir=$1
  local prefix
  prefix=$(mktemp -d)
  local status=0
  (
    export WINEPREFIX="$prefix/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
    unset DISPLAY WAYLAND_DISPLAY
    timeout -k 10 300 wineboot --init >/dev/null 2>&1 || { echo "wine lässt sich nicht starten" >&2; exit 1; }
    local failed=0 program output passed=0 broken=0 count
    output=$(mktemp)
    while IFS= read -r program; do
      echo "== wine $(basename "$program")"
      # --gtest_brief: only failures and the closing count.
      if ! (cd "$(dirname "$program")" &&
            timeout -k 10 "$KW_WINE_TIMEOUT" wine "$(basename "$program")" --gtest_brief=1) >"$output" 2>&1; then
        echo "FEHLGESCHLAGEN unter wine: $program" >&2
        failed=1
        # A program that hung or crashed gave no count of its own.
        grep -q '^\[  FAILED  \] [0-9]* test' "$output" || broken=$((broken + 1))
      fi
      cat "$output"
      count=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$output")
      passed=$((passed + ${count:-0}))
      count=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$output")
      broken=$((broken + ${count:-0}))
    done < <(find "$dir" -name '*_tests.exe' -not -path '*/googletest/*' | sort)
    rm -f "$output"
    echo "wine: $passed passed, $broken failed"
    timeout -k 5 60 wineserver -k >/dev/null 2>&1 || true
    exit $failed
  ) || status=$?
  rm -rf "$prefix"
  return $status
}
