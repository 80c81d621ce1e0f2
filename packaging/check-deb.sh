#!/usr/bin/env bash
# Checks a Debian package made by cpack: its files are those of packaging/install-tree.txt (what
# cmake --install puts under /usr), and lintian finds neither an error nor a warning.
# Usage: packaging/check-deb.sh kilometerwart_VERSION_amd64.deb
set -euo pipefail
deb=$1
list=$(dirname "$0")/install-tree.txt
if ! diff -u <(sort "$list") <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }' | sort); then
  echo "Das Paket $deb enthält nicht die Dateien aus $list." >&2
  exit 1
fi
lintian --fail-on error,warning "$deb"
echo "Paket geprüft: $deb"
