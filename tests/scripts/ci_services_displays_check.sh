#!/usr/bin/env bash
# Four scripts/ci-services runs started together: while all four are up, each has a display of
# its own that answers, so no run's application or keys can reach another run's window.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=4
shared=$(mktemp -d)
trap 'rm -rf "$shared"' EXIT

# Each run marks its display and notes it, waits until every run has noted one (so the four
# overlap), then checks that the display answers and still holds this run's mark.
export VESSAMOOR_CHECK_SHARED=$shared VESSAMOOR_CHECK_RUNS=$runs
run_body='
    xprop -root -f VESSAMOOR_RUN 8s -set VESSAMOOR_RUN "$1"
    echo "$DISPLAY" >"$VESSAMOOR_CHECK_SHARED/display.$1"
    for _ in $(seq 600); do
        [ "$(ls "$VESSAMOOR_CHECK_SHARED" | grep -c "^display\.")" -ge "$VESSAMOOR_CHECK_RUNS" ] \
            && break
        sleep 0.1
    done
    xprop -root VESSAMOOR_RUN | grep -q "= \"$1\"$"
'
pids=()
for i in $(seq "$runs"); do
    "$root/scripts/ci-services" bash -c "$run_body" run "$i" >"$shared/log.$i" 2>&1 &
    pids+=($!)
done
status=0
for i in $(seq "$runs"); do
    if ! wait "${pids[$((i - 1))]}"; then
        echo "run $i failed:"
        cat "$shared/log.$i"
        status=1
    fi
done
displays=$(cat "$shared"/display.* 2>/dev/null | sort -u | wc -l)
if [ "$displays" -ne "$runs" ]; then
    echo "$runs runs had $displays displays:"
    cat "$shared"/display.* 2>/dev/null
    status=1
fi
exit "$status"
