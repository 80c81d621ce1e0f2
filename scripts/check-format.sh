#!/usr/bin/env bash
# Fails when clang-format (the .clang-format of the repository) would change a C++ file under version
# control, and names the files. With --fix it formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/dev/null; then
  clang-format --dry-run "${files[@]}" 2>&1 | grep -o '^[^:]*\.\(cpp\|h\):' | sort -u | tr -d : |
    sed 's/^/Nicht formatiert: /'
  echo "Formatieren mit: scripts/check-format.sh --fix"
  exit 1
fi
