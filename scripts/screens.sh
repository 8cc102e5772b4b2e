#!/usr/bin/env bash
# The screen check: opens the demo company under a virtual X server of
# 1366x768 (or ORV_SCREEN_SIZE; CI runs it at 1024x768 too) with a small
# window manager, opens every screen of the main menu's dispatch and every
# master entry screen, checks each (size, controls inside the window and at
# their minimum size, no overlapping input controls, drop-down lists with
# eight rows on the screen, every enabled control reached by Tab/Enter or a
# key of its own, a focus order that follows the layout, a visible focus on
# check boxes and lists, a key answered, Esc closing it; each wait ends when
# what it waits for comes, and gives up only after 15 seconds),
# writes DIR/<screen>.png and prints one
# line a screen and "N passed, N failed". Exits non-zero on any failure.
#
#   bash scripts/screens.sh DIR        (ORV_BUILD_DIR: the build folder, default build/;
#                                       ORV_SCREEN_SIZE: the screen, default 1366x768)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORV_BUILD_DIR:-$here/build}
dir=${1:?usage: screens.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
for tool in Xvfb openbox xdotool import xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "screens.sh: $tool is missing (scripts/packages-test.txt)" >&2; exit 2; }
done
work=$(mktemp -d /tmp/orv-screens.XXXXXX)
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$build/src/app/orv-admin" demo "$work/demo" >/dev/null

# A display number nobody uses.
display=""
for n in $(seq 90 160); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "screens.sh: no free display" >&2; exit 2; }
size=${ORV_SCREEN_SIZE:-1366x768}
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 0.5

export DISPLAY=$display QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1
# The whole screen once the main menu shows (the check writes the window
# pictures itself).
( sleep 6; import -display "$display" -window root "$dir/desktop.png" 2>/dev/null || true ) &
shot=$!
set +e
(cd "$work/demo" && "$build/src/app/orv" "$work/demo" --check-screens "$dir") 2>"$work/orv.log" |
  tee "$dir/check.txt"
rc=${PIPESTATUS[0]}
set -e
wait "$shot" 2>/dev/null || true
if ! grep -q ' passed, ' "$dir/check.txt"; then
  echo "screens.sh: the check did not finish (exit $rc); its log:" >&2
  grep -v '^js:' "$work/orv.log" | tail -20 >&2
  [ "$rc" -ne 0 ] || rc=1
fi
exit "$rc"
