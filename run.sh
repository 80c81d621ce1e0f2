#!/usr/bin/env bash
# Installs what is missing, builds Kilometerwart and kilometerwart-cli and starts Kilometerwart.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Kein Bildschirm gefunden (DISPLAY ist nicht gesetzt): Kilometerwart braucht eine grafische Sitzung." >&2
  exit 1
fi
. scripts/deps.sh
kw_install_deps
kw_configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target Kilometerwart kilometerwart-cli
exec ./build/logbook/Kilometerwart "$@"
