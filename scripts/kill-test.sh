#!/usr/bin/env bash
# Kill test of the settings store. Plays the real program headless on one data folder, round after
# round: each run a scripted session that changes the settings, the name, coins, skins and records,
# killed with SIGKILL at a random moment (a few runs end by themselves first). After every run
# store-check (tests/e2e/kill/StoreCheck.cpp) opens settings.db read-only and checks SQLite's
# integrity check and that every value the run's log (its debug lines) says was committed is there,
# that a commit cut short by the kill landed whole or not at all, and that nothing else changed.
#
#   scripts/kill-test.sh [ROUNDS] [BUILD_DIR]     # 100 rounds and build/ unless given
#
# Needs the targets quorla and store-check of the build. KILL_TEST_SEED=N repeats a run of the test
# (the seed is printed at the start); KILL_TEST_KEEP=1 keeps its scratch folder after a failure.
# Exits 0 when every round passed, 1 on the first failure (with what was wrong and the run's log
# tail), 2 on bad arguments or a missing build.
set -euo pipefail

usage() {
  echo "usage: scripts/kill-test.sh [ROUNDS] [BUILD_DIR]" >&2
  exit 2
}
[ $# -le 2 ] || usage
rounds=${1:-100}
build=${2:-build}
if ! [[ $rounds =~ ^[0-9]+$ ]] || [ "$rounds" -lt 1 ] || [ "$rounds" -gt 1000000 ]; then
  echo "kill-test: ROUNDS must be a whole number from 1 to 1000000, not \"$rounds\"" >&2
  exit 2
fi
bin=$build/app/quorla
check=$build/tests/e2e/kill/store-check
for f in "$bin" "$check"; do
  if [ ! -x "$f" ]; then
    echo "kill-test: $f not found; build the targets quorla and store-check first" >&2
    exit 2
  fi
done

seed=${KILL_TEST_SEED:-$(( $(date +%s) % 32768 ))}
if ! [[ $seed =~ ^[0-9]+$ ]]; then
  echo "kill-test: KILL_TEST_SEED must be a whole number, not \"$seed\"" >&2
  exit 2
fi
RANDOM=$seed

work=$(mktemp -d "${TMPDIR:-/tmp}/quorla-kill-XXXXXX")
pid=
failed=0
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ "$failed" = 1 ] && [ "${KILL_TEST_KEEP:-0}" = 1 ]; then
    echo "kill-test: kept $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
data=$work/data
mkdir -p "$data"

fail() {
  failed=1
  echo "kill-test: round $round (seed $seed): $*" >&2
  if [ -s "$work/log" ]; then
    echo "kill-test: the run's last log lines:" >&2
    tail -n 15 "$work/log" >&2
  fi
  exit 1
}

# A name of up to 17 characters, now and then with a Chinese one or a quote in it.
names=(Mia Leo Quorla Ada "Bo Lin" Zed "O'Hara" "Ann \\\"Q\\\"" "小蛇" "Kai 龙" Nyx Rowan)
random_name() {
  echo "${names[RANDOM % ${#names[@]}]}$((RANDOM % 1000))"
}

# One visit to the settings panel and to the skin shop, starting at tick $1 on the main menu: a new
# name, switches flipped at random, a free-coin video, a skin tapped (bought when it can be), one
# chosen for battle, back to the menu. About 760 ticks.
visit() {
  local t=$1 i cells=(145 355 565 775 985)
  echo "$t tap 84 68.7"                      # the settings button
  echo "$((t + 30)) tap 300 425"             # the name field takes the keyboard
  for i in $(seq 1 18); do echo "$((t + 35)) delete"; done
  echo "$((t + 40)) text \"$(random_name)\""
  echo "$((t + 60)) return"                  # the name is committed
  if [ $((RANDOM % 2)) = 0 ]; then echo "$((t + 70)) tap 345.8 315.6"; fi   # sound
  if [ $((RANDOM % 2)) = 0 ]; then echo "$((t + 80)) tap 345.8 179.2"; fi   # music
  if [ $((RANDOM % 2)) = 0 ]; then echo "$((t + 90)) tap 648.4 408.5"; else echo "$((t + 90)) tap 805.3 408.5"; fi
  echo "$((t + 110)) tap 1031.3 572"         # close the panel
  echo "$((t + 200)) tap 209.3 68.7"         # the skin button
  echo "$((t + 300)) tap 356.5 573.5"        # the plus button: a 3 s video, then 50 coins
  echo "$((t + 560)) tap ${cells[RANDOM % 5]} 360"   # a skin: chosen if owned, else the purchase dialog
  echo "$((t + 600)) tap 568 268"            # the dialog's buy button
  echo "$((t + 640)) tap ${cells[RANDOM % 3]} 360"   # an owned skin chosen (or the choice cleared)
  echo "$((t + 680)) tap 1064.2 586.9"       # back to the main menu
}

# A time match steered into the edge, boosting, from tick $1 on the main menu: the records of the
# mode when it ends, then the game-over dialog's menu button. About 800 ticks.
match() {
  local t=$1
  echo "$t tap 835.33 165.67"                # the time-mode button
  echo "$((t + 120)) tap 1065.33 572.38"     # the help's close button (only the first match has help)
  echo "$((t + 160)) key Down down"
  echo "$((t + 160)) key Space down"
  echo "$((t + 690)) key Space up"
  echo "$((t + 690)) key Down up"
  echo "$((t + 760)) tap 374.79 166.63"      # the game-over dialog's menu button
}

ticks=4400
make_script() {
  {
    echo "# kill test round $round"
    visit 300
    visit 1060
    match 1820
    visit 2620
    visit 3380
  } > "$work/round.txt"
}

now_ms() { date +%s%3N; }

# One run of the program on the data folder; killed after $1 ms unless empty. Leaves the exit status
# in $status.
run() {
  local kill_after=$1
  make_script
  "$bin" --headless --verbose --window 1136x640 --lang en --seed "$round" --mute --data-dir "$data" \
    --ticks "$ticks" --input "$work/round.txt" > /dev/null 2> "$work/log" &
  pid=$!
  if [ -n "$kill_after" ]; then
    sleep "$(printf '%d.%03d' $((kill_after / 1000)) $((kill_after % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  status=0
  { wait "$pid"; } 2> /dev/null || status=$?
  pid=
}

echo "kill-test: $rounds rounds on one data folder, seed $seed, program $bin"
start=$(now_ms)
commits=0 values=0 keys=0 killed=0 ended=0 unfinished=0 landed=0
for round in $(seq 1 "$rounds"); do
  t0=$(now_ms)
  if [ "$round" = 1 ]; then
    # The first run plays to its end: how long a whole run takes sets the range of the kill moments.
    run ""
  elif [ $((RANDOM % 10)) = 0 ]; then
    run $(( span * 2 ))   # now and then a run that ends by itself, committing on its way out
  else
    run $(( (RANDOM * 32768 + RANDOM) % (span + 1) ))   # anywhere in the run
  fi
  if [ "$status" = 0 ]; then
    # The shortest whole run so far bounds the kill moments, so that nearly every kill lands in one.
    d=$(( $(now_ms) - t0 ))
    if [ -z "${span:-}" ] || [ "$d" -lt "$span" ]; then span=$(( d > 20 ? d : 20 )); fi
  fi
  case $status in
    0) ended=$((ended + 1)) ;;
    137) killed=$((killed + 1)) ;;
    *) fail "the program exited with status $status" ;;
  esac
  out=$("$check" "$work/state" "$data/settings.db" "$work/log" 2>&1) || fail "$out"
  if [ "$round" = 1 ]; then
    # The checker must see a loss: a log claiming a commit that the store does not hold is refused.
    if [ -f "$work/state" ]; then cp "$work/state" "$work/state.probe"; else : > "$work/state.probe"; fi
    printf 'settings store: commit 1 of 1 values to %s\nsettings store: commit 1 writes "kill_test_probe" = int 1\nsettings store: commit 1 done\n' \
      "$data/settings.db" > "$work/probe.log"
    if probe=$("$check" "$work/state.probe" "$data/settings.db" "$work/probe.log" 2>&1) ||
      [[ $probe != *"was committed and is missing"* ]]; then
      fail "store-check did not notice a lost commit (it said: $probe)"
    fi
  fi
  read -r _ c _ v _ k _ u _ l <<< "$out"
  commits=$((commits + c)) values=$((values + v)) keys=$((keys + k)) unfinished=$((unfinished + u)) landed=$((landed + l))
done
elapsed=$(( $(now_ms) - start ))
echo "kill-test: passed $rounds rounds ($killed killed, $ended ended by themselves) in $((elapsed / 1000)).$(printf '%03d' $((elapsed % 1000))) s:" \
  "$commits commits checked ($values values; $keys key checks after the runs), $unfinished cut by the kill ($landed of them landed), 0 failures"
