#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the project's sources (not the tests) that the
# build folder compiles, two at a time; any finding fails. Needs the folder configured (its
# compile_commands.json). Also fails when a check is enabled without its line in .clang-tidy, or the
# other way round.
# Usage: scripts/lint.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
commands="$build/compile_commands.json"
if [ ! -f "$commands" ]; then
  echo "$commands fehlt: erst konfigurieren (cmake -S . -B $build)."
  exit 2
fi

# Each enabled check has one comment line "# CHECK: why" in .clang-tidy.
enabled=$(clang-tidy --list-checks 2>/dev/null | sed -n 's/^ \{4\}\([a-z].*\)$/\1/p' | sort)
described=$(sed -n 's/^# \([a-z][a-z0-9.-]*\): .*/\1/p' .clang-tidy | sort)
if [ "$enabled" != "$described" ]; then
  echo ".clang-tidy: eingeschaltete und beschriebene Prüfungen weichen ab:"
  diff <(echo "$enabled") <(echo "$described") | sed -n 's/^</  ohne Beschreibung:/p; s/^>/  nicht eingeschaltet:/p'
  exit 1
fi

# The sources the build compiles: the Windows backend and the fuzz targets are not among them here.
root=$(pwd -P)
files=()
while IFS= read -r file; do
  grep -qF "\"$root/$file\"" "$commands" && files+=("$file")
done < <(git ls-files '*.cpp' | grep -v -e '/tests/' -e '^testing/')
if [ ${#files[@]} -eq 0 ]; then
  echo "$commands nennt keine Quelle aus $root: anderswo konfiguriert?"
  exit 2
fi

# Each file's findings are printed together, and only when it has any.
printf '%s\n' "${files[@]}" | xargs -P2 -n1 sh -c '
  out=$(clang-tidy -p "$0" --quiet "$1" 2>&1) && exit 0
  printf "%s\n" "$out" | grep -v "warnings\{0,1\} generated\|warnings\{0,1\} and [0-9]* errors\{0,1\} generated"
  exit 1' "$build" || {
  echo "clang-tidy: Befunde (Prüfungen und Gründe in .clang-tidy)."
  exit 1
}
echo "clang-tidy: ohne Befund (${#files[@]} Quellen)."
