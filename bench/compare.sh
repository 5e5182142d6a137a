#!/usr/bin/env bash
# Whole-process comparisons of Inkpost with its peers, all measured in this
# one run on this machine:
#   1. start-up to the first frame and quit, against GNU nano, in the same
#      tmux set-up (80 x 25, TERM=tmux-256color, LC_ALL=C.UTF-8);
#   2. the bytes written to the terminal while a 40-character line is typed,
#      against nano typing the same line;
#   3. the bytes written for single keys and the first frame, against nano,
#      in a pseudo-terminal of 80 x 25 with TERM=xterm-256color
#      (bench/pty_bytes.py), and the real search run over a
#      1,000,000-record PASMEN.DAT against `cat` of the same file, by CPU
#      (the database benchmark);
#   4. Inkpost alone: its CPU time and context switches over 5 s of waiting
#      in the menu, and the bytes its start writes up to the title picture.
# Usage, from anywhere after `make build`:  bash bench/compare.sh
# BUILD=dir picks another build directory (default: build), RUNS=n the
# number of start-up runs (default: 10). A peer that is not installed is
# reported as such and skipped; nothing is installed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-build}
[[ $build = /* ]] || build=$root/$build
inkpost=$build/inkpost
bench=$build/bench/inkpost_bench
runs=${RUNS:-10}
typed_line='Thank you for your vote on the farm bill'  # 40 characters
letter_line='Dear Senator Smith,'

for tool in tmux python3 "$inkpost" "$bench"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "compare.sh: $tool not found (run 'make build' first)" >&2
    exit 1
  fi
done
nano=$(command -v nano || true)

work=$(mktemp -d "${TMPDIR:-/tmp}/inkpost-compare.XXXXXX")
sock=$work/tmux.sock
t() { tmux -S "$sock" -f /dev/null "$@"; }
cleanup() {
  t kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# One server for the whole run, so its own start is not timed; every
# program gets a fresh session in it.
t new-session -d -s idle -x 80 -y 25 'sleep 100000'
t set -g default-terminal tmux-256color
t set -g remain-on-exit on

now_us() { echo "${EPOCHREALTIME/./}"; }

# Polls the pane (one capture every few milliseconds) until its text holds
# the string; 5 s at most.
wait_for_text() {
  local session=$1 text=$2 deadline=$(($(now_us) + 5000000))
  until t capture-pane -p -t "$session" 2>/dev/null | grep -qF -- "$text"; do
    (($(now_us) < deadline)) || { echo "compare.sh: '$text' did not appear in $session" >&2; return 1; }
  done
}
wait_for_cursor_x() {
  local session=$1 x=$2 deadline=$(($(now_us) + 5000000))
  until [[ $(t display -p -t "$session" '#{cursor_x}') = "$x" ]]; do
    (($(now_us) < deadline)) || { echo "compare.sh: the cursor of $session did not reach column $x" >&2; return 1; }
  done
}
wait_for_exit() {
  local session=$1 deadline=$(($(now_us) + 5000000))
  until [[ $(t display -p -t "$session" '#{pane_dead}') = 1 ]]; do
    (($(now_us) < deadline)) || { echo "compare.sh: $session did not end" >&2; return 1; }
    sleep 0.01
  done
}

# Starts a program in a new 80 x 25 session in an empty directory. The
# program runs under bash's `time`, whose user and system CPU (ms
# resolution) goes to $work/NAME.cpu when it ends.
start_program() {
  local session=$1
  shift
  mkdir -p "$work/dir-$session"
  local command="exec env LC_ALL=C.UTF-8 TERM=tmux-256color bash -c"
  command+=" 'TIMEFORMAT=\"%3U %3S\"; exec 3>&2 2>\"\$0\"; time \"\$@\" 2>&3'"
  command+=" $(printf '%q ' "$work/$session.cpu" "$@")"
  t new-session -d -s "$session" -x 80 -y 25 -c "$work/dir-$session" "$command"
}

cpu_ms() { awk '{ printf "%.0f\n", ($1 + $2) * 1000 }' "$work/$1.cpu"; }

# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mean() { awk '{ s += $1 } END { printf "%.1f", s / NR }'; }

# What each program shows first, and the keys that end it from there.
first_text_inkpost='Address              Write'
first_text_nano='GNU nano'
quit_inkpost() { t send-keys -t "$1" q; t send-keys -t "$1" q; }
quit_nano() { t send-keys -t "$1" C-x; }
# The floor of this set-up: a shell that prints a line and waits.
first_text_floor='harness-ready'
quit_floor() { t send-keys -t "$1" Enter; }
command_floor=(sh -c 'echo harness-ready; read line')
command_inkpost=("$inkpost")
command_nano=("$nano" --ignorercfiles letter.txt)

startup_runs() {
  local name=$1 first_text=first_text_$1 quit=quit_$1
  local -n command=command_$1
  : >"$work/$name.wall"
  : >"$work/$name.cpus"
  for ((run = 1; run <= runs; ++run)); do
    local session=$name-$run t0 t1
    t0=$(now_us)
    start_program "$session" "${command[@]}"
    wait_for_text "$session" "${!first_text}"
    t1=$(now_us)
    "$quit" "$session"
    wait_for_exit "$session"
    echo $(((t1 - t0) / 1000)) >>"$work/$name.wall"
    # The pane is dead once the wrapper has written its time report.
    cpu_ms "$session" >>"$work/$name.cpus"
    t kill-session -t "$session"
  done
  printf '| %s | %s ms | %s ms (mean %s) |\n' "$2" "$(median <"$work/$name.wall")" \
    "$(median <"$work/$name.cpus")" "$(mean <"$work/$name.cpus")"
}

# The bytes a program writes to its terminal from the first key of the
# line to the echo of the last, one key at a time as a typist sends them
# (each key waits for the cursor to move), caught by tmux's pipe-pane.
typed_bytes() {
  local name=$1 session=typed-$1 first_text=first_text_$1 quit=quit_$1
  local -n command=command_$1
  start_program "$session" "${command[@]}"
  wait_for_text "$session" "${!first_text}"
  if [[ $name = inkpost ]]; then
    # Write opens the letter editor.
    t send-keys -t "$session" w
    wait_for_text "$session" 'Line:1     Col:1'
  fi
  sleep 0.3  # the first frame written out whole
  local x
  x=$(t display -p -t "$session" '#{cursor_x}')
  t pipe-pane -o -t "$session" "cat > $(printf '%q' "$work/$name.typed")"
  local i
  for ((i = 0; i < ${#typed_line}; ++i)); do
    t send-keys -t "$session" -l -- "${typed_line:i:1}"
    wait_for_cursor_x "$session" $((x + i + 1))
  done
  sleep 0.3  # anything the program writes after the last echo
  t pipe-pane -t "$session"
  sleep 0.1
  local bytes
  bytes=$(wc -c <"$work/$name.typed")
  if [[ $name = inkpost ]]; then
    t send-keys -t "$session" Escape
    sleep 0.1
    quit_inkpost "$session"
  else
    t send-keys -t "$session" C-x
    wait_for_text "$session" 'Save modified buffer'
    t send-keys -t "$session" n
  fi
  wait_for_exit "$session"
  t kill-session -t "$session"
  printf '| %s | %s | %s |\n' "$2" "$bytes" \
    "$(awk -v b="$bytes" -v n="${#typed_line}" 'BEGIN { printf "%.1f", b / n }')"
}

# Inkpost started straight in a pane (no timing wrapper), so the pane's
# process is the program itself.
start_bare() {
  local session=$1 delay=${2:-0}
  mkdir -p "$work/dir-$session"
  t new-session -d -s "$session" -x 80 -y 25 -c "$work/dir-$session" \
    "sleep $delay; exec env LC_ALL=C.UTF-8 TERM=tmux-256color $(printf '%q' "$inkpost")"
}

# Clock ticks of CPU (user + system) and context switches of a process.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { awk '/ctxt_switches/ { s += $2 } END { print s }' "/proc/$1/status"; }

idle_in_menu() {
  local session=idle-inkpost pid
  start_bare "$session"
  wait_for_text "$session" "$first_text_inkpost"
  sleep 0.5
  pid=$(t display -p -t "$session" '#{pane_pid}')
  local ticks0 switches0
  ticks0=$(ticks "$pid")
  switches0=$(switches "$pid")
  sleep 5
  printf '| inkpost waiting in the menu for 5 s | %s clock ticks | %s |\n' \
    $(($(ticks "$pid") - ticks0)) $(($(switches "$pid") - switches0))
  quit_inkpost "$session"
  wait_for_exit "$session"
  t kill-session -t "$session"
}

# The bytes from the program's start until its title picture stands on the
# screen: pipe-pane is on before the program starts.
picture_bytes() {
  local session=picture-inkpost
  # The build keeps the picture in its demo directory, where the program
  # would not look from here; the start directory is looked in first.
  mkdir -p "$work/dir-$session"
  cp "$build/demo/INKPO.PIC" "$work/dir-$session/"
  start_bare "$session" 0.5
  t pipe-pane -o -t "$session" "cat > $(printf '%q' "$work/picture.bytes")"
  sleep 1.5
  t pipe-pane -t "$session"
  printf '| start to the title picture at 80 x 25 (alternate screen, modes, the picture) | %s |\n' \
    "$(wc -c <"$work/picture.bytes")"
  t send-keys -t "$session" Enter
  wait_for_text "$session" "$first_text_inkpost"
  quit_inkpost "$session"
  wait_for_exit "$session"
  t kill-session -t "$session"
}

echo "Inkpost against its peers, $(date -u +%Y-%m-%d), $(nproc) cores, tmux $(tmux -V | cut -d' ' -f2)"
echo
echo "## Start-up to the first frame, then quit ($runs runs each, medians)"
echo
echo "| Program | Wall: new-session to first frame captured | CPU: user + sys of the whole process |"
echo "|---|---|---|"
startup_runs inkpost "inkpost (menu bar; q q)"
if [[ -n $nano ]]; then
  startup_runs nano "GNU nano $("$nano" --version | head -1 | awk '{ print $4 }') (title bar; Ctrl-X)"
else
  echo "| GNU nano | not installed: skipped | - |"
fi
startup_runs floor "the set-up alone: sh printing a line (Enter)"

echo
echo "## The 40-character line \"$typed_line\", typed one key at a time"
echo
echo "| Program | Bytes written to the terminal | Per key |"
echo "|---|---|---|"
typed_bytes inkpost "inkpost (letter editor)"
if [[ -n $nano ]]; then
  typed_bytes nano "GNU nano"
else
  echo "| GNU nano | not installed: skipped | - |"
fi

echo
echo "## Bytes to the terminal and the search's CPU, Inkpost against nano"
echo
echo "In a pseudo-terminal of 80 x 25, TERM=xterm-256color (bench/pty_bytes.py); each"
echo "key waits until the output has settled. The search: BM_SearchRunNoMatch, RunSearch"
echo "on the in-memory backend over 1,000,000 records, its thread's CPU against cat's"
echo "(wait4) of the same file, the two taken in turn in the same run."
echo
# Inkpost: the bar and a sub-menu, then Write and the line, then a
# character typed in the middle of it (before "Smith,").
pty_steps=(--step 'right=<right>' --step '_back=<left>' --step '_open=a' --step 'down=<down>'
  --step '_close=<esc><esc>' --step '_write=w' --step "line=$letter_line"
  --step '_left=<left><left><left><left><left><left>' --step 'middle=x')
mkdir -p "$work/pty-inkpost"
python3 "$root/bench/pty_bytes.py" --cwd "$work/pty-inkpost" "${pty_steps[@]}" -- "$inkpost" >"$work/pty-inkpost.txt"
if [[ -n $nano ]]; then
  mkdir -p "$work/pty-nano"
  python3 "$root/bench/pty_bytes.py" --cwd "$work/pty-nano" --step "line=$letter_line" \
    --step '_left=<left><left><left><left><left><left>' --step 'middle=x' \
    -- "$nano" --ignorercfiles letter.txt >"$work/pty-nano.txt"
fi
"$bench" --benchmark_filter='BM_SearchRunNoMatch' --benchmark_repetitions=9 --benchmark_format=json \
  2>/dev/null >"$work/search.json"
python3 - "$work/pty-inkpost.txt" "$work/pty-nano.txt" "$work/search.json" <<'PY'
import json, statistics, sys

def steps(path):
    try:
        with open(path) as f:
            return {w[0]: [int(n) for n in w[1:]] for w in (line.split() for line in f) if w}
    except FileNotFoundError:
        return None

ink, nano = steps(sys.argv[1]), steps(sys.argv[2])
# The keys inside the line: all but its first (which also marks the letter
# changed), letters only (a blank may cost less).
letters = [i for i, ch in enumerate("Dear Senator Smith,") if ch.isalpha() and i > 0]

def inside(s):
    per_key = [s["line"][1 + i] for i in letters]
    return f"{min(per_key)}-{max(per_key)} bytes (median {statistics.median(per_key):g})"

def of(s, what):
    return "not installed" if s is None else what(s)

def ratio(a, b):
    return "" if nano is None else f" ({a / b:.2f} x nano)"

print("| What | Inkpost | nano | Goal |")
print("|---|---|---|---|")
print(f"| A character typed inside a line (keys 2 to 19 of the line, letters) | {inside(ink)} | {of(nano, inside)} | at most 22 |")
print(f"| A character typed in the middle of the line (before \"Smith,\") | {ink['middle'][0]} bytes | "
      f"{of(nano, lambda s: str(s['middle'][0]) + ' bytes')} | - |")
print(f"| The typed line \"Dear Senator Smith,\" | {ink['line'][0]} bytes"
      f"{'' if nano is None else ratio(ink['line'][0], nano['line'][0])} | {of(nano, lambda s: str(s['line'][0]) + ' bytes')} | at most 1.15 x nano |")
print(f"| Right on the menu bar | {ink['right'][0]} bytes | - | at most 70 |")
print(f"| Down in a sub-menu | {ink['down'][0]} bytes | - | at most 150 |")
print(f"| First frame (from the start: modes, screen switch, the frame) | {ink['start'][0]} bytes | "
      f"{of(nano, lambda s: str(s['start'][0]) + ' bytes')} | no more than nano |")
with open(sys.argv[3]) as f:
    runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type") == "iteration"]
what = {"committee:0": "a last name no one has, state and party set", "committee:1": "a committee no one sits on"}
for key in sorted({b["run_name"] for b in runs}):
    mine = [b for b in runs if b["run_name"] == key]
    x = statistics.median(b["x_cat"] for b in mine)
    search = statistics.median(b["search_cpu_ms"] for b in mine)
    cat = statistics.median(b["cat_cpu_ms"] for b in mine)
    criteria = what[key.split("/")[1]]
    companion = "with PASEXT.DAT beside it" if "companion:1" in key else "no companion file"
    if "later:1" in key:
        companion += ", a later search of the run"
    elif "companion:1" in key:
        companion += ", the run's first search"
    print(f"| The search run over 1,000,000 records, {criteria}, {companion}: CPU against cat "
          f"(median of {len(mine)}) | {x:.2f} x ({search:.1f} ms; cat {cat:.1f} ms) | - | at most 1.3 x |")
PY
echo
echo "## Inkpost idle in the menu"
echo
echo "| What | CPU | Context switches |"
echo "|---|---|---|"
idle_in_menu

echo
echo "## The bytes of the title picture"
echo
echo "| What | Bytes |"
echo "|---|---|"
picture_bytes
