#!/usr/bin/env bash
# scripts/setup on a machine where it has already run (scripts/test runs it first; CI does so on
# a clean machine): it must install nothing, stay silent, succeed and take no time. Stand-ins
# for the package tools note any call instead of installing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
stand_ins=$(mktemp -d)
trap 'rm -rf "$stand_ins"' EXIT
for tool in sudo apt-get apt dpkg; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$tool" "$stand_ins" >"$stand_ins/$tool"
    chmod +x "$stand_ins/$tool"
done

# Under scripts/ci-services the data folder is the services' own; setup installed into the
# user's.
if [ -n "${VESSAMOOR_USER_DATA_HOME:-}" ]; then
    export XDG_DATA_HOME=$VESSAMOOR_USER_DATA_HOME
fi

started=$(date +%s%N)
if ! output=$(PATH="$stand_ins:$PATH" "$root/scripts/setup" 2>&1); then
    printf 'scripts/setup failed:\n%s\n' "$output"
    exit 1
fi
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
status=0
if [ -n "$output" ]; then
    printf 'scripts/setup printed:\n%s\n' "$output"
    status=1
fi
if [ -e "$stand_ins/called" ]; then
    printf 'scripts/setup ran:\n%s\n' "$(cat "$stand_ins/called")"
    status=1
fi
if [ "$elapsed_ms" -gt 5000 ]; then
    echo "scripts/setup took ${elapsed_ms} ms with nothing to do"
    status=1
fi
exit "$status"
