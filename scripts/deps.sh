# The Debian packages the game needs to build, play and test; sourced by ./play and ./test.
KOSTRAVE_PACKAGES=(
  g++ cmake make pkg-config clang-format
  qt6-base-dev libgl-dev
  libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont
  fonts-ipafont-gothic fonts-texgyre
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick time
)

# Says nothing when every package is there; asks dpkg once, so that a start costs no time.
ensure_packages() {
  local missing=() name status p
  local -A installed=()
  while read -r name status; do
    [ "$status" = "install ok installed" ] && installed[$name]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${KOSTRAVE_PACKAGES[@]}" 2>/dev/null)
  for p in "${KOSTRAVE_PACKAGES[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
