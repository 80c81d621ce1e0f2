#!/usr/bin/env bash
# The long run of the fault harness: a writer killed at random moments while adding and while
# importing, and writers racing on a missing trip file. ctest runs the same tests with small counts.
# Usage: tests/fault-harness.sh [BUILD_DIR]   (counts: KW_CRASH_KILLS, KW_CRASH_IMPORT_KILLS,
# KW_RACE_ROUNDS)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target kw_exchange_tests kw_cli_tests kilometerwart-cli
export KW_CRASH_KILLS=${KW_CRASH_KILLS:-1200}
export KW_CRASH_IMPORT_KILLS=${KW_CRASH_IMPORT_KILLS:-100}
export KW_RACE_ROUNDS=${KW_RACE_ROUNDS:-2000}
"$build/logbook/exchange/kw_exchange_tests" --gtest_filter='Crash.*'
"$build/logbook/cli/kw_cli_tests" --gtest_filter='*StartingTogether*'
