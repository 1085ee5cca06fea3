#!/usr/bin/env bash
# Start-up of the built program with one hostile file in place of a shipped one, beside start-up with the
# shipped files alone: seconds from exec to the title (or to the message that ends start-up) and peak
# resident memory, the median of a few runs. Offscreen Qt and SDL's dummy audio driver.
#   bench/hostile_files.sh [RUNS]     (RUNS defaults to 3; a run is stopped after 60 s)
#   PROGRAM=path/to/kostrave bench/hostile_files.sh     another build of the program, say an older one
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${PROGRAM:-}" ]; then
  cmake --build build --target kostrave -j6 >/dev/null
  PROGRAM=build/kostrave
fi
runs=${1:-3}

export QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1 SDL_AUDIODRIVER=dummy SDL_NO_SIGNAL_HANDLERS=1
export KOSTRAVE_EXIT_AT_TITLE=1
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
work="$(mktemp -d)"
trap 'rm -rf "$work" "$XDG_RUNTIME_DIR"' EXIT

# 4000 bytes of 16-bit mono sound declared at 1 Hz: 33 minutes for the mixer to convert.
wav_at_1hz() {
  printf 'RIFF\xC4\x0F\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x01\x00\x00\x00\x02\x00\x00\x00'
  printf '\x02\x00\x10\x00data\xA0\x0F\x00\x00'
  head -c 4000 /dev/zero
}

# Two fmt chunks, 4 kHz mono 8-bit and then CD quality, over 4 MB of silence: SDL's loader takes the
# first, a 17-minute sound.
wav_of_two_formats() {
  printf 'RIFF\x3C\x00\x40\x00WAVE'
  printf 'fmt \x10\x00\x00\x00\x01\x00\x01\x00\xA0\x0F\x00\x00\xA0\x0F\x00\x00\x01\x00\x08\x00'
  printf 'fmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xAC\x00\x00\x10\xB1\x02\x00\x04\x00\x10\x00'
  printf 'data\x00\x00\x40\x00'
  head -c 4194304 /dev/zero
}

# The shipped title.jpg with its frame header declaring 20000 x 20000 pixels.
jpeg_of_20000() {
  local file=$1 at
  at=$(LC_ALL=C grep -obUaP '\xFF[\xC0\xC2]' "$file" | head -1 | cut -d: -f1)
  printf '\x4E\x20\x4E\x20' | dd of="$file" bs=1 seek=$((at + 5)) conv=notrunc status=none
}

make_case() {
  local folder=$1 name=$2
  case $name in
    shipped) ;;
    se_1.wav-1Hz) wav_at_1hz >"$folder/se_1.wav" ;;
    se_1.wav-two-fmt) wav_of_two_formats >"$folder/se_1.wav" ;;
    quilm.wav-1Hz) wav_at_1hz >"$folder/quilm.wav" ;;
    all-six-effects-1Hz) for k in 0 1 2 3 4 5; do wav_at_1hz >"$folder/se_$k.wav"; done ;;
    title.jpg-2GB-sparse) truncate -s 2G "$folder/title.jpg" ;;
    title.jpg-20000x20000) jpeg_of_20000 "$folder/title.jpg" ;;
  esac
}

printf '%-24s %10s %14s %s\n' "file in place" "seconds" "peak RSS MB" "exit"
for name in shipped se_1.wav-1Hz se_1.wav-two-fmt quilm.wav-1Hz all-six-effects-1Hz title.jpg-2GB-sparse title.jpg-20000x20000; do
  times=() rss=() code=0
  for ((run = 0; run < runs; ++run)); do
    folder="$work/$name-$run"
    mkdir -p "$folder"
    cp "$PROGRAM" "$folder/kostrave"
    find assets -maxdepth 1 -type f -exec cp {} "$folder/" \;
    make_case "$folder" "$name"
    code=0
    /usr/bin/time -f '%e %M' -o "$work/time" timeout -s KILL 60 "$folder/kostrave" 2>/dev/null || code=$?
    read -r s kb < <(tail -n 1 "$work/time") || true  # after a line on a failure status
    times+=("$s")
    rss+=("$kb")
    rm -rf "$folder"
  done
  median_s=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  median_kb=$(printf '%s\n' "${rss[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '%-24s %10s %14s %s\n' "$name" "$median_s" "$(awk -v kb="$median_kb" 'BEGIN { printf "%.1f", kb / 1024 }')" \
    "$code"
done
echo "(the credit holds for 2 s, or as long as quilm.wav plays when that is longer)"
