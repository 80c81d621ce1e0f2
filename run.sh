#!/usr/bin/env bash
# Installs what is missing, builds and starts Kilometerwart.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
kw_install_deps
kw_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Kein Bildschirm gefunden (DISPLAY ist nicht gesetzt): Kilometerwart braucht eine grafische Sitzung." >&2
  exit 1
fi
exec ./build/logbook/Kilometerwart "$@"
