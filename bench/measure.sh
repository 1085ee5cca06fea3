#!/usr/bin/env bash
# Builds the game and its measuring program, then measures the real game on this machine, one line a figure.
#   bench/measure.sh                 every figure, offscreen Qt and SDL's dummy audio driver (real time)
#   bench/measure.sh --xvfb          the same on an X server of its own (Xvfb, Qt's xcb platform)
#   bench/measure.sh --peers         start-up, memory and idle CPU beside five-or-more and klines (Xvfb)
#   bench/measure.sh FIGURE...       some of: ticks stopwait title ending startup memory key bgm play blink
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${KOSTRAVE_PLAY_PACKAGES[@]}" "${KOSTRAVE_TEST_PACKAGES[@]}"

if [ "${1:-}" = "--in-xvfb" ]; then
  shift
  export QT_QPA_PLATFORM=xcb
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOSTRAVE_TESTS=ON >/dev/null
  cmake --build build --target kostrave kostrave_measure -j6 >/dev/null
  if [ "${1:-}" = "--peers" ]; then
    shift
    ensure_packages five-or-more klines dbus bc
    export SDL_AUDIODRIVER=dummy SDL_NO_SIGNAL_HANDLERS=1 QT_SCALE_FACTOR=1 QT_QPA_PLATFORM=xcb
    exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bench/peers.sh "$PWD/build/kostrave"
  fi
  if [ "${1:-}" = "--xvfb" ]; then
    shift
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --in-xvfb "$@"
  fi
  export QT_QPA_PLATFORM=offscreen
fi

export SDL_AUDIODRIVER=dummy SDL_NO_SIGNAL_HANDLERS=1 QT_SCALE_FACTOR=1
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
# Renders of the game's tunes in a cache of the measurement's own: the first title figure is a first run.
XDG_CACHE_HOME="$(mktemp -d)"
export XDG_CACHE_HOME
trap 'rm -rf "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"' EXIT

if [ $# -eq 0 ]; then
  ./build/bench/kostrave_measure
else
  for figure in "$@"; do ./build/bench/kostrave_measure "$figure"; done
fi
