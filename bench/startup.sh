#!/usr/bin/env bash
# Start-up benchmark of the viewer beside a bare WebKit2GTK window loading an empty page, both in
# the same run and the same display:
#   - time from process start to the page's first script (its scripts have run) and to its own
#     ready point (the page's "qm-ready" mark; without it, the first script),
#   - idle memory: the sum of PSS over the process and its WebKit processes, a few seconds after
#     the page was ready; beside it the anonymous part of that PSS, which other programs that map
#     the same WebKit libraries (on a shared machine) do not shift,
#   - the executable's size.
# Each figure is the median of several rounds, the two programs taking turns.
#
#   bench/startup.sh [build dir] [rounds]      (defaults: build, 5)
#
# Without a display it runs itself under xvfb-run and dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
rounds=${2:-5}
app=$build/native/shell/quillmere
bare=$build/bench/bare_window
probe=$PWD/bench/startup_probe.js
settle_seconds=3

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$0" "$@"
fi
for program in "$app" "$bare"; do
    [[ -x $program ]] || { echo "missing $program: build it first (cmake --build $build)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The process and every process below it (WebKit's network and web processes).
family() {
    local pid=$1 child
    echo "$pid"
    for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do
        family "$child"
    done
}

# "total anonymous" PSS in KiB over the process family.
pss_kib() {
    local total=0 anon=0 pid kib anon_kib
    for pid in $(family "$1"); do
        read -r kib anon_kib < <(awk '/^Pss:/ {t = $2} /^Pss_Anon:/ {a = $2} END {print t + 0, a + 0}' \
            "/proc/$pid/smaps_rollup" 2>/dev/null || echo "0 0")
        total=$((total + kib))
        anon=$((anon + anon_kib))
    done
    echo "$total $anon"
}

# One start of a program: prints "first_script_ms ready_ms pss_kib anon_kib mark".
measure() {
    local program=$1 out=$work/probe.out start_ms line pid
    : >"$out"
    start_ms=$(($(date +%s%N) / 1000000))
    # NO_AT_BRIDGE keeps the accessibility bus out of the figures, for both programs alike.
    QUILLMERE_STARTUP_PROBE=$probe XDG_CONFIG_HOME=$work/config NO_AT_BRIDGE=1 \
        "$program" >"$out" 2>/dev/null &
    pid=$!
    for _ in $(seq 600); do
        line=$(grep -m1 '^first_script=' "$out" || true)
        [[ -n $line ]] && break
        sleep 0.1
    done
    if [[ -z $line ]]; then
        kill "$pid" 2>/dev/null || true
        echo "no start-up line from $program" >&2
        exit 1
    fi
    sleep "$settle_seconds"
    local memory first ready mark
    memory=$(pss_kib "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    first=$(sed -E 's/.*first_script=([0-9]+).*/\1/' <<<"$line")
    ready=$(sed -E 's/.*ready=([0-9]+).*/\1/' <<<"$line")
    mark=$(sed -E 's/.*mark=([a-z]+).*/\1/' <<<"$line")
    echo "$((first - start_ms)) $((ready - start_ms)) $memory $mark"
}

median() {
    sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

: >"$work/app" && : >"$work/bare"
for round in $(seq "$rounds"); do
    measure "$bare" >>"$work/bare"
    measure "$app" >>"$work/app"
    echo "round $round of $rounds done" >&2
done

column_median() { awk -v c="$2" '{print $c}' "$1" | median; }

app_first=$(column_median "$work/app" 1)
app_ready=$(column_median "$work/app" 2)
app_pss=$(column_median "$work/app" 3)
app_anon=$(column_median "$work/app" 4)
bare_first=$(column_median "$work/bare" 1)
bare_ready=$(column_median "$work/bare" 2)
bare_pss=$(column_median "$work/bare" 3)
bare_anon=$(column_median "$work/bare" 4)
app_size=$(stat -c %s "$app")
bare_size=$(stat -c %s "$bare")
app_mark=$(awk '{print $5}' "$work/app" | sort -u | paste -sd/)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo
echo "start-up, median of $rounds rounds ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
printf '%-28s %12s %12s %8s\n' "" "quillmere" "bare window" "ratio"
printf '%-28s %9s ms %9s ms %8s\n' "first script" "$app_first" "$bare_first" "$(ratio "$app_first" "$bare_first")"
printf '%-28s %9s ms %9s ms %8s\n' "ready (page mark: $app_mark)" "$app_ready" "$bare_ready" "$(ratio "$app_ready" "$bare_ready")"
printf '%-28s %8s MiB %8s MiB %8s\n' "idle memory (PSS, all procs)" \
    "$(awk -v k="$app_pss" 'BEGIN {printf "%.1f", k / 1024}')" \
    "$(awk -v k="$bare_pss" 'BEGIN {printf "%.1f", k / 1024}')" "$(ratio "$app_pss" "$bare_pss")"
printf '%-28s %8s MiB %8s MiB %8s\n' "  of which anonymous" \
    "$(awk -v k="$app_anon" 'BEGIN {printf "%.1f", k / 1024}')" \
    "$(awk -v k="$bare_anon" 'BEGIN {printf "%.1f", k / 1024}')" "$(ratio "$app_anon" "$bare_anon")"
printf '%-28s %9s MB %9s MB\n' "executable size" \
    "$(awk -v b="$app_size" 'BEGIN {printf "%.2f", b / 1e6}')" \
    "$(awk -v b="$bare_size" 'BEGIN {printf "%.2f", b / 1e6}')"
