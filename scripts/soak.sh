#!/usr/bin/env bash
# Soak: one headless quorla process plays random input for HOURS of wall time while its resident
# memory is sampled; fails on a fault or on memory that keeps growing.
#
#     scripts/soak.sh HOURS [MODE] [BUILD_DIR]
#
# HOURS      wall time, a decimal number (0.1 is six minutes)
# MODE       time, infinite or challenge: the run starts in a match of that mode (the dialogs' menu
#            button and stray taps may still reach the others); all (the default): it starts at the
#            loading screen and the main menu, and the input picks the modes
# BUILD_DIR  the build whose app/quorla plays (default: build)
#
# The run is stopped with SIGTERM when HOURS have passed (the program then ends as at its last
# tick: it writes its stats and exits 0). Headless quorla ticks as fast as the machine goes, so the
# soak first times the beginning of its script (twice: the second time as densely as the long run
# plays it) and writes a script of twice as many ticks as HOURS take at that rate; a run that plays
# it all before HOURS have passed fails as too short. The input comes in random bursts (steering by
# keys, touch, pad and mouse; boosts; taps on the dialogs and anywhere; menu keys; typing; the back
# key; pauses; resizes) that reach deaths, revives, game overs and new matches.
#
# Everything goes into BUILD_DIR/soak/<time>-<mode>/: the script, rss.csv (elapsed seconds, VmRSS
# in KiB, every SOAK_SAMPLE_SECONDS), memory.csv (the program's own memory lines, every 10 s: the
# heap's live and held KiB as its allocator counts them, and VmRSS), counts (what the run reached),
# faults, log-lines (the log in short), stats.json, summary.txt. It fails (status 1) on a non-zero
# exit, a signal, a sanitizer report, a failed assertion or an error line, or when the median RSS
# of the last tenth of the samples is more than SOAK_MAX_GROWTH percent above the median of the
# tenth after the warm-up (the first tenth, at least SOAK_WARMUP_SECONDS). In a sanitizer build the
# heap's live bytes are judged so instead of the RSS, which the sanitizer's quarantine and caches
# grow by themselves. Status 2: bad arguments.
#
# Environment: SOAK_SEED (default: from the clock), SOAK_EVENTS (events in the script, default
# 200000: the program holds its script in memory, so a longer run gets the same number, spread
# thinner), SOAK_FRAMES (the frame sizes the resizes pick from, "WxH WxH ...": by default three of
# the design shape, 1136 x 640's, and the phone's 2436x1125; other shapes only in the warm-up, since
# each new shape makes new glyph atlases), SOAK_SAMPLE_SECONDS (10), SOAK_WARMUP_SECONDS
# (60), SOAK_MAX_GROWTH (5), SOAK_OUT (the output folder instead).
set -euo pipefail

usage() {
    echo "usage: scripts/soak.sh HOURS [time|infinite|challenge|all] [BUILD_DIR]" >&2
    exit 2
}

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ $# -ge 1 && $# -le 3 ]] || usage
hours="$1"
mode="${2:-all}"
build="${3:-build}"
if ! [[ "$hours" =~ ^[0-9]+(\.[0-9]+)?$ ]] || awk -v h="$hours" 'BEGIN { exit !(h <= 0 || h > 1000) }'; then
    echo "soak: HOURS must be a number above 0 and at most 1000, not \"$hours\"" >&2
    exit 2
fi
case "$mode" in
    time | infinite | challenge) start="$mode" ;;
    all) start=menu ;;
    *)
        echo "soak: MODE must be time, infinite, challenge or all, not \"$mode\"" >&2
        exit 2
        ;;
esac
bin="$build/app/quorla"
if [[ ! -x "$bin" ]]; then
    echo "soak: no program at $bin; build it first (cmake --build $build --target quorla)" >&2
    exit 2
fi
for v in SOAK_EVENTS SOAK_SAMPLE_SECONDS SOAK_WARMUP_SECONDS SOAK_MAX_GROWTH SOAK_SEED; do
    val="${!v:-}"
    if [[ -n "$val" && ! "$val" =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
        echo "soak: $v must be a number, not \"$val\"" >&2
        exit 2
    fi
done
events="${SOAK_EVENTS:-200000}"
sample_s="${SOAK_SAMPLE_SECONDS:-10}"
warmup_s="${SOAK_WARMUP_SECONDS:-60}"
max_growth="${SOAK_MAX_GROWTH:-5}"
seed="${SOAK_SEED:-$(date +%s)}"
frames="${SOAK_FRAMES:-1136x640 2272x1280 852x480 2436x1125}"
for f in $frames; do
    if ! [[ "$f" =~ ^([0-9]+)x([0-9]+)$ ]] ||
        ((BASH_REMATCH[1] < 64 || BASH_REMATCH[1] > 16384 || BASH_REMATCH[2] < 64 || BASH_REMATCH[2] > 16384)); then
        echo "soak: SOAK_FRAMES holds frame sizes WxH, 64 to 16384 each, not \"$f\"" >&2
        exit 2
    fi
done
seconds=$(awk -v h="$hours" 'BEGIN { printf "%.0f", h * 3600 }')

out="${SOAK_OUT:-$build/soak/$(date -u +%Y%m%dT%H%M%SZ)-$mode}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
# The script: seed, ticks, events; the frame shapes change only in the first tenth of the ticks (or
# the first SOAK_WARMUP_SECONDS, if longer), the warm-up.
gen() {
    awk -v seed="$1" -v ticks="$2" -v start="$start" -v events="$3" -v frames="$frames" \
        -v shapes_until="$(awk -v n="$2" -v w="$warmup_s" -v s="$seconds" \
            'BEGIN { f = w / s; if (f < 0.1) f = 0.1; printf "%.0f", 0.8 * f * n }')" \
        -f "$here/lib/soak-script.awk"
}
say() { echo "soak: $*" | tee -a "$out/summary.txt" >&2; }
: >"$out/summary.txt"

# The rate: the beginning of the script, played on a data folder of its own and timed. The first
# script assumes 30000 ticks a second; the second is written for the rate its beginning showed,
# which is as dense as the long run will be, and its beginning, played for up to a minute, gives
# the rate the long run's script is written for.
timed_rate() {
    local script="$1" n="$2" t0 t1 st=0
    rm -rf "$out/timing-data"
    t0=$(date +%s.%N)
    "$bin" --headless --input "$script" --ticks "$n" --data-dir "$out/timing-data" 2>"$out/timing.log" || st=$?
    t1=$(date +%s.%N)
    if ((st != 0)); then
        say "FAIL: the timing run failed (status $st); its log: $out/timing.log"
        tail -20 "$out/timing.log" >&2
        exit 1
    fi
    awk -v a="$t0" -v b="$t1" -v n="$n" 'BEGIN { printf "%.0f", n / (b - a) }'
}
gen "$seed" "$(awk -v s="$seconds" 'BEGIN { printf "%.0f", s * 30000 }')" "$events" >"$out/script.txt"
rate=$(timed_rate "$out/script.txt" 300000)
gen "$seed" "$(awk -v r="$rate" -v s="$seconds" 'BEGIN { printf "%.0f", r * s }')" "$events" >"$out/script.txt"
timing_ticks=$(awk -v r="$rate" -v s="$seconds" \
    'BEGIN { t = s / 50; if (t > 60) t = 60; n = r * t; if (n < 300000) n = 300000; printf "%.0f", n }')
rate=$(timed_rate "$out/script.txt" "$timing_ticks")
ticks=$(awk -v r="$rate" -v s="$seconds" 'BEGIN { printf "%.0f", 2 * r * s }')
say "$bin, mode $mode, seed $seed: $rate ticks/s, so a script of $ticks ticks, stopped after $hours h ($seconds s)"
gen "$seed" "$ticks" "$events" >"$out/script.txt"
say "script: $(($(wc -l <"$out/script.txt") - 6)) events, $out/script.txt"

# The program's log goes through a pipe into the reader, which keeps counts, faults and a summary.
rm -rf "$out/data" "$out/log.fifo"
mkfifo "$out/log.fifo"
awk -v counts="$out/counts" -v faults="$out/faults" -v lines="$out/log-lines" -v memory="$out/memory.csv" \
    -f "$here/lib/soak-log.awk" \
    <"$out/log.fifo" &
reader=$!
begin=$(date +%s)
"$bin" --headless --input "$out/script.txt" --data-dir "$out/data" --verbose --stats "$out/stats.json" \
    --dump-tree "$out/tree.json" 2>"$out/log.fifo" &
pid=$!
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    wait "$reader" 2>/dev/null || true
    rm -f "$out/log.fifo"
}
trap 'say "interrupted"; stop; exit 130' INT TERM
echo "elapsed_s,rss_kib" >"$out/rss.csv"
next_report=$((begin + 600))
stopped=0
while kill -0 "$pid" 2>/dev/null; do
    if (($(date +%s) - begin >= seconds)); then
        kill -TERM "$pid" 2>/dev/null || true
        stopped=1
        break
    fi
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    now=$(date +%s)
    [[ -n "$rss" ]] && echo "$((now - begin)),$rss" >>"$out/rss.csv"
    if ((now >= next_report)); then
        say "$(((now - begin) / 60)) min: RSS $rss KiB; $(tr '\n' ' ' <"$out/counts" 2>/dev/null || true)"
        next_report=$((now + 600))
    fi
    # Short sleeps near the end, so that the stop comes on time.
    left=$((begin + seconds - $(date +%s)))
    if ((left < ${sample_s%.*})); then
        sleep "$((left > 0 ? left : 0)).2"
    else
        sleep "$sample_s"
    fi
done
status=0
wait "$pid" || status=$?
wait "$reader" || true
rm -f "$out/log.fifo"
elapsed=$(($(date +%s) - begin))

# What the run reached, as the log reader counted it.
count() { awk -F= -v k="$1" '$1 == k { v = $2 } END { print v + 0 }' "$out/counts" 2>/dev/null || echo 0; }
ticks_run=$(awk -F'[:,]' '/"frames"/ { gsub(/ /, "", $2); print $2 }' "$out/stats.json" 2>/dev/null || echo 0)
say "played $elapsed s ($(awk -v s="$elapsed" 'BEGIN { printf "%.2f", s / 3600 }') h)," \
    "${ticks_run:-0} ticks (the script had $ticks), exit status $status"
say "matches $(count matches) (time $(count matches_time), infinite $(count matches_infinite)," \
    "challenge $(count matches_challenge)); deaths $(count deaths); revive offers $(count revive_offers)," \
    "revives $(count revives); game overs $(count game_overs); levels complete $(count levels_complete);" \
    "videos $(count videos_watched); pauses $(count pauses), matches left $(count left_matches);" \
    "main menus $(count main_menus); quits $(count quits)"

fail=0
if ((status != 0)); then
    why=""
    ((status > 128)) && why=" (signal $((status - 128)))"
    say "FAIL: the program exited with status $status$why"
    fail=1
fi
faults=$(count faults)
quits=$(count quits)
if ((faults > 0)); then
    say "FAIL: $faults fault lines in the log; the first:"
    head -5 "$out/faults" | tee -a "$out/summary.txt" >&2
    fail=1
fi
if ((status == 0 && quits > 0)); then
    say "FAIL: the input quit the game through its quit screen; the soak's input should never do that"
    fail=1
elif ((status == 0 && stopped == 0)); then
    say "FAIL: the program ended by itself after ${ticks_run:-0} of $ticks ticks, before $hours h had passed"
    fail=1
fi

# Memory: the median of the tenth of samples after the warm-up against the median of the last tenth.
# A sanitizer build's resident memory grows by itself for a long while (AddressSanitizer keeps freed
# blocks in a quarantine of up to 256 MB, and its allocator's caches fill by size class), so there
# the heap's live bytes as the sanitizer counts them (the program's memory lines, memory.csv) are
# judged instead, and the RSS is only reported (elsewhere the other way round).
judged="$out/rss.csv" what=RSS shown="$out/heap-live.csv" shown_what="live heap"
awk -F, '{ print $1 "," $2 }' "$out/memory.csv" >"$out/heap-live.csv" 2>/dev/null || true
if awk -F, 'NR > 1 && $5 == "sanitizer" { found = 1; exit } END { exit !found }' "$out/memory.csv" 2>/dev/null; then
    judged="$out/heap-live.csv" what="live heap" shown="$out/rss.csv" shown_what=RSS
    say "a sanitizer build: memory is judged by the live heap the sanitizer counts, not by RSS"
fi
memory_rule='
    function median(from, to,    k, i, j, tmp, m) {
        m = 0
        for (i = from; i <= to; ++i) a[++m] = r[i]
        for (i = 2; i <= m; ++i) {
            tmp = a[i]
            for (j = i - 1; j >= 1 && a[j] > tmp; --j) a[j + 1] = a[j]
            a[j + 1] = tmp
        }
        return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    function say(text) { print "soak: " text > "/dev/stderr"; print "soak: " text >> summary }
    NR > 1 { ++n; s[n] = $1; r[n] = $2; if ($2 > peak) peak = $2 }
    END {
        if (n < 20) { say("FAIL: " n " " what " samples, too few to judge memory (20 at least)"); exit 1 }
        w = int(n / 10); if (w < 1) w = 1
        first = 1
        while (first < n && s[first] < warm) ++first
        if (first < w + 1) first = w + 1
        if (first + w - 1 > n - w) { say("FAIL: the run is too short for its warm-up of " warm " s"); exit 1 }
        base = median(first, first + w - 1)
        mid = median(int(n / 2 - w / 2) + 1, int(n / 2 + w / 2))
        end = median(n - w + 1, n)
        growth = 100 * (end - base) / base
        # The trend after the warm-up, a least-squares line through every sample: a slow, steady
        # growth shows here before it passes the limit.
        sx = sy = sxx = sxy = 0; m = 0
        for (i = first; i <= n; ++i) { ++m; sx += s[i]; sy += r[i]; sxx += s[i] * s[i]; sxy += s[i] * r[i] }
        slope = m > 1 && m * sxx - sx * sx > 0 ? (m * sxy - sx * sy) / (m * sxx - sx * sx) : 0
        say(sprintf("%s (median KiB of %d samples): after warm-up %d (from %d s), middle %d, end %d; peak %d",
                    what, w, base, s[first], mid, end, peak))
        say(sprintf("%s growth %.2f%% (%s); trend after the warm-up %+.0f KiB an hour", what, growth,
                    judge ? "at most " max "%" : "not judged", slope * 3600))
        if (judge && growth > max) { say("FAIL: " what " grew by more than " max "% after the warm-up"); exit 1 }
    }'
if (($(wc -l <"$shown" 2>/dev/null || echo 0) > 20)); then
    awk -F, -v warm="$warmup_s" -v max="$max_growth" -v summary="$out/summary.txt" -v what="$shown_what" \
        -v judge=0 "$memory_rule" "$shown" || true
fi
if ! awk -F, -v warm="$warmup_s" -v max="$max_growth" -v summary="$out/summary.txt" -v what="$what" -v judge=1 \
    "$memory_rule" "$judged"; then
    fail=1
fi

if ((fail)); then
    say "FAIL; everything is in $out"
    exit 1
fi
say "PASS; everything is in $out"
