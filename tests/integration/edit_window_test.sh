#!/usr/bin/env bash
# telvane-host edit without a script shows the GSM dialog as a window. On a virtual X server of
# its own, real key presses and mouse clicks (XTEST) enable GSM on the example project as
# examples/enable_gsm.script does headless, and the project saved has the same bytes; Escape
# leaves a project unchanged, and OK in the data-server sheet that changes nothing says so.
# Usage: edit_window_test.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/bootstrap installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=
host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out "$work"/*.err; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

mkdir "$work/host" "$work/runtime"
chmod 700 "$work/runtime"
ln -s "$bin/KivoModelDatabase.so" "$work/host/"
cp "$bin/Targets.txt" "$work/host/"
host=("$bin/telvane-host" --host-dir "$work/host" --tags "$bin/example-tags.txt")

"$bin/make-example" "$work/example.tlv" >/dev/null
cp "$work/example.tlv" "$work/headless.tlv"
timeout 60 "${host[@]}" edit gsm "$work/headless.tlv" --script "$examples/enable_gsm.script" \
  >"$work/headless.out" 2>&1 || fail "the headless edit failed"
! cmp -s "$work/example.tlv" "$work/headless.tlv" || fail "the headless edit changed nothing"

# -displayfd picks a free display, so parallel tests do not collide.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

x() { timeout 30 xdotool "$@" || fail "xdotool $* failed"; }
# The first visible window of that name, "" when none comes up.
window() { timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
# Starts the window edit of a copy of the example project; waits for the dialog's window.
start_edit() {
  cp "$work/example.tlv" "$work/$1.tlv"
  timeout 60 "${host[@]}" edit gsm "$work/$1.tlv" >"$work/$1.out" 2>"$work/$1.err" &
  host_pid=$!
  dialog=$(window '^GSM Configuration$')
  [ -n "$dialog" ] || fail "no GSM Configuration window"
  x windowfocus --sync "$dialog"
}
finish_edit() {
  local rc=0
  wait "$host_pid" || rc=$?
  host_pid=
  [ "$rc" = 0 ] || fail "edit $1 ended with exit status $rc"
}
# Clicks a control at dialog units X Y of the template (resources/dialogs/6007.dlg): the dialog
# font makes 4 horizontal units 6 pixels and 8 vertical units 13 pixels.
click() { x mousemove --window "$dialog" $(($1 * 6 / 4)) $(($2 * 13 / 8)) click 1; }

start_edit confirmed
x key space          # "Enable GSM Configuration", the first control, has the focus
click 35 140         # "Enable SMS / Email Transmission"
click 45 155         # "Disconnect and Service SMS / Email when connection is Idle."
click 121 170        # the idle state timeout
x key ctrl+a type 30
x key Return         # OK, the default button
box=$(window '^Telvane$')
[ -n "$box" ] || fail "no question before GPRS is disabled"
x windowfocus --sync "$box" key Return  # Yes, the default button
finish_edit confirmed
grep -qx "saved $work/confirmed.tlv" "$work/confirmed.out" || fail "the edit did not say saved"
cmp -s "$work/headless.tlv" "$work/confirmed.tlv" ||
  fail "the window edit saved other bytes than the headless script"

start_edit cancelled
x key space Escape
finish_edit cancelled
grep -qx "not confirmed: $work/cancelled.tlv is unchanged" "$work/cancelled.out" ||
  fail "the cancelled edit did not say unchanged"
cmp -s "$work/example.tlv" "$work/cancelled.tlv" || fail "the cancelled edit changed the project"

# The data-server edit tells only whether it changed the project; OK on a new one changes nothing.
"${host[@]}" new "$work/new.tlv" >/dev/null
cp "$work/new.tlv" "$work/unchanged.tlv"
timeout 60 "${host[@]}" edit dataserver "$work/unchanged.tlv" >"$work/unchanged.out" \
  2>"$work/unchanged.err" &
host_pid=$!
sheet=$(window '^MQTT Configuration$')
[ -n "$sheet" ] || fail "no MQTT Configuration window"
x windowfocus --sync "$sheet" key Return  # OK, the default button
finish_edit unchanged
grep -qx "OK changed nothing: $work/unchanged.tlv is unchanged" "$work/unchanged.out" ||
  fail "the edit confirmed without a change did not say so"
cmp -s "$work/new.tlv" "$work/unchanged.tlv" || fail "the edit without a change changed the project"
echo "PASS"
