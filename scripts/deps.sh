# The Debian packages of the set-up; sourced by ./play and ./test.
# What building and playing need: the compiler and build tools, Qt 6 and SDL2_mixer with FluidSynth with
# their headers, the GL headers Qt's Gui module asks for, a General MIDI SoundFont and the fonts the layouts
# are measured in.
KOSTRAVE_PLAY_PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev
  libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont
  fonts-ipafont-gothic fonts-texgyre
)
# What ./test adds: the layout check, GoogleTest and Google Benchmark, and the tools the tests of the built
# program drive (an X server of their own, keys and screenshots through it, peak memory).
KOSTRAVE_TEST_PACKAGES=(
  clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick time
)

# Sets KOSTRAVE_MISSING to the named packages that are not installed; asks dpkg once, so that a start costs
# no time.
find_missing() {
  local name status p
  local -A installed=()
  while read -r name status; do
    [ "$status" = "install ok installed" ] && installed[$name]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null)
  KOSTRAVE_MISSING=()
  for p in "$@"; do
    [ -n "${installed[$p]:-}" ] || KOSTRAVE_MISSING+=("$p")
  done
}

# Installs the named packages that are missing; says nothing when every one is there.
ensure_packages() {
  find_missing "$@"
  [ ${#KOSTRAVE_MISSING[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${KOSTRAVE_MISSING[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${KOSTRAVE_MISSING[@]}"
}
