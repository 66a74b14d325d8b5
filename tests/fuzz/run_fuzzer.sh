#!/usr/bin/env bash
# Runs a fuzz target over its seeds and then bounded: run_fuzzer.sh TARGET WORK OPTION... SEEDS...
# New inputs go to WORK/corpus (emptied first with --fresh), crash inputs to WORK/; the seed
# folders stay as they are.
set -euo pipefail
target=$1 work=$2
shift 2
options=() seeds=()
fresh=0
for a in "$@"; do
  if [[ $a == --fresh ]]; then
    fresh=1
  elif [[ $a == -* ]]; then
    options+=("$a")
  else
    seeds+=("$a")
  fi
done
[ $fresh = 1 ] && rm -rf "$work/corpus"
mkdir -p "$work/corpus"
exec "$target" -artifact_prefix="$work/" -print_final_stats=1 "${options[@]}" \
  "$work/corpus" "${seeds[@]}"
