#!/bin/sh
# Peak memory of the host stand-in on the bench's largest configuration: load, both compiles and
# the usage report, each a run of its own under /usr/bin/time. BIN: the folder of the built host.
set -eu
BIN=${1:-build/default/bin}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
"$BIN/make-bench-project" "$DIR/max.tlv" "$DIR/tags.txt"
echo "Peak memory of telvane-host on the largest configuration ($(wc -c <"$DIR/max.tlv") bytes of save data):"
run() {
  name=$1
  shift
  # A compile of download data longer than the controller takes reports it (exit 2): the run
  # still counts.
  /usr/bin/time -f "%M" -o "$DIR/rss" "$BIN/telvane-host" --tags "$DIR/tags.txt" "$@" \
    >/dev/null 2>"$DIR/err" || [ $? -eq 2 ] || { cat "$DIR/err" >&2; exit 1; }
  printf '  %-14s %8.1f MB\n' "$name" "$(awk '{print $1 / 1024}' "$DIR/rss")"
}
run load load "$DIR/max.tlv"
run compile compile "$DIR/max.tlv" "$DIR/out.bin"
run "MQTT compile" --mqtt compile "$DIR/max.tlv" "$DIR/out.mqtt"
run usage usage "$DIR/max.tlv"
