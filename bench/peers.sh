#!/usr/bin/env bash
# The game beside two peers on one X server of its own (Xvfb) and one session bus: from exec to the first
# window mapped, memory (RSS and PSS) once the main screen is up, and CPU while it sits idle. Programs take
# turns in each round, so that the machine's load falls on all of them alike. Run by bench/measure.sh --peers.
#   ROUNDS (5)  IDLE_S (10, seconds of idle CPU)  SETTLE_S (6, seconds from exec to the memory reading)
set -euo pipefail
game="$1"
rounds="${ROUNDS:-5}"
idle_s="${IDLE_S:-10}"
settle_s="${SETTLE_S:-6}"
tick="$(getconf CLK_TCK)"
results="$(mktemp)"
trap 'rm -f "$results"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
smaps() { awk -v k="$2:" '$1 == k {print $2 / 1024}' "/proc/$1/smaps_rollup"; }

# One run of one program: prints "name start_ms rss_mb pss_mb idle_pct".
measure() {
  local name="$1"
  shift
  local t0 t1 pid
  t0="$(now_ms)"
  "$@" >/dev/null 2>&1 &
  pid=$!
  until [ -n "$(xdotool search --onlyvisible --pid "$pid" . 2>/dev/null | head -1)" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "$name: ended before showing a window" >&2; return 1; }
    sleep 0.002
  done
  t1="$(now_ms)"
  sleep "$((settle_s - (t1 - t0) / 1000))"
  local rss pss c0 c1
  rss="$(smaps "$pid" Rss)"
  pss="$(smaps "$pid" Pss)"
  c0="$(cpu_ticks "$pid")"
  sleep "$idle_s"
  c1="$(cpu_ticks "$pid")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$name $((t1 - t0)) $rss $pss $(echo "100 * ($c1 - $c0) / $tick / $idle_s" | bc -l)" >>"$results"
}

# The game's tunes rendered once beforehand, as on every run after a player's first.
XDG_CACHE_HOME="$(mktemp -d)"
export XDG_CACHE_HOME
trap 'rm -rf "$results" "$XDG_CACHE_HOME"' EXIT
"$game" >/dev/null 2>&1 &
warm=$!
sleep 20
kill "$warm"
wait "$warm" 2>/dev/null || true

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  measure kostrave "$game"
  measure five-or-more /usr/games/five-or-more
  measure klines /usr/games/klines
  echo "round $round of $rounds done" >&2
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

echo "$(nproc) cores; load average before $load_before, after $load_after; $rounds rounds, medians [min to max]"
printf '%-14s %-28s %-26s %-26s %-26s\n' program "exec to first window, ms" "RSS after ${settle_s} s, MB" \
  "PSS after ${settle_s} s, MB" "CPU idle ${idle_s} s, % core"
for name in kostrave five-or-more klines; do
  cells=()
  for col in 2 3 4 5; do
    cells+=("$(awk -v n="$name" -v c="$col" '$1 == n {print $c}' "$results" | sort -g | awk '
      {v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
      printf "%.2f [%.2f to %.2f]", m, v[1], v[NR]}')")
  done
  printf '%-14s %-28s %-26s %-26s %-26s\n' "$name" "${cells[@]}"
done
ratio="$(awk '$1 == "kostrave" {print $2}' "$results" | sort -g | awk '{v[NR]=$1} END {print (NR % 2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}')"
peer="$(awk '$1 == "five-or-more" {print $2}' "$results" | sort -g | awk '{v[NR]=$1} END {print (NR % 2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}')"
echo "start-up against five-or-more: $(echo "$ratio / $peer" | bc -l | cut -c1-4) (target at most 0.75)"
