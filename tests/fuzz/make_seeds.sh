#!/usr/bin/env bash
# Writes the fuzz seeds: make_seeds.sh BIN SEEDS SOURCE.
set -euo pipefail
bin=$1 seeds=$2 src=$3
rm -rf "$seeds"
mkdir -p "$seeds"/{save_data,decompile,mqtt_decompile,remote_device_xml,dialog_script}
host() { "$bin/telvane-host" --tags "$bin/example-tags.txt" "$@" >/dev/null; }
export ASAN_OPTIONS=detect_leaks=0
"$bin/make-example" "$seeds/save_data/example.tlv"
host new "$seeds/save_data/new.tlv"
host compile "$seeds/save_data/example.tlv" "$seeds/decompile/example.bin"
host --mqtt compile "$seeds/save_data/example.tlv" "$seeds/mqtt_decompile/example-mqtt.bin"
cp "$src/tests/portal/remote_device_golden.xml" "$seeds/remote_device_xml/"
cp "$src/tests/portal/remote_device_limits.xml" "$seeds/remote_device_xml/"
cp "$src/tests/fuzz/corpus/portal/device.xml" "$seeds/remote_device_xml/answer.xml"
cp "$src"/examples/*.script "$seeds/dialog_script/"
touch "$seeds/stamp"
