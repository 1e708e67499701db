# Sourced by ./run and ./test: the Debian packages the build, the programs and the tests need,
# installed when missing (as root, or through sudo; otherwise the one install line is printed).
ZT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libsdl2-mixer-dev timgm6mb-soundfont
  libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool openbox xclip x11-utils x11-xserver-utils imagemagick python3-tk
  at-spi2-core python3-pyatspi dbus-daemon
  fonts-dejavu-core desktop-file-utils shared-mime-info man-db dpkg-dev debhelper ccache lintian procps locales
)

zt_ensure_packages() {
  local missing=()
  for p in "${ZT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local line="apt-get install -y ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -q && DEBIAN_FRONTEND=noninteractive $line
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo apt-get update -q && sudo DEBIAN_FRONTEND=noninteractive $line
  else
    echo "Please install the missing packages first:" >&2
    echo "  sudo $line" >&2
    exit 1
  fi
}

# The diary's end-to-end tests write a stamp under a Japanese locale, whose time marks the log
# cannot hold; a fresh machine has no such locale until it is generated.
zt_ensure_test_locales() {
  locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && return 0
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  else
    echo "Please generate the locale the tests use first:" >&2
    echo "  sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8" >&2
    exit 1
  fi
}
