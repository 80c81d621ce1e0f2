# Installs the Debian packages the build, the tests and the program need, when any is missing.
# Sourced by run.sh and test.sh.
KW_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libfontconfig-dev
  libsqlite3-dev sqlite3 libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fontconfig qt6-translations-l10n poppler-utils desktop-file-utils appstream acl
  python3-gi gir1.2-glib-2.0
)
# Only for CI: clang with its libFuzzer runtime, for the fuzz targets under fuzz/; clang-format and
# clang-tidy for scripts/check-format.sh and scripts/lint.sh; lintian for the Debian package.
KW_CI_PACKAGES=(clang libclang-rt-14-dev clang-format clang-tidy lintian)

kw_install_deps() {
  local missing=()
  local pkg
  for pkg in "${KW_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installiere fehlende Pakete: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

kw_configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

kw_build() {
  kw_configure "$@"
  cmake --build "$1" -j"$(nproc)"
}
