#!/usr/bin/env bash
# Runs one test program on a virtual X display of its own with a window
# manager: starts Xvfb on a free display and the manager on it, runs the
# program with the xcb platform, and always stops both, whatever the test did.
# Usage: run-under-wm.sh [--fluxbox] [--dialogs-centred] PROGRAM [ARGS...]
# The manager is openbox, or fluxbox with --fluxbox.
# --dialogs-centred: openbox places every dialog in the middle of the screen
# itself, wherever the program asked for it.
set -uo pipefail

manager=openbox
dialogs_centred=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fluxbox) manager=fluxbox; shift ;;
    --dialogs-centred) dialogs_centred=1; shift ;;
    *) break ;;
  esac
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for tool in Xvfb "$manager" xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "run-under-wm: $tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done

# Xvfb picks a free display number and writes it to fd 3 once it listens.
# Two servers starting at once can pick the same number, and the later one
# then exits: it is started again.
for _ in 1 2 3 4 5; do
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] && break
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
if [ ! -s "$work/display" ]; then
  echo "run-under-wm: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# The manager with its packaged configuration only, not the user's.
mkdir -p "$work/config" "$work/runtime" "$work/home/.fluxbox"
chmod 700 "$work/runtime"
if [ -n "$dialogs_centred" ]; then
  mkdir -p "$work/config/openbox"
  sed 's|^<applications>$|<applications><application type="dialog"><position force="yes"><x>center</x><y>center</y></position></application>|' \
    /etc/xdg/openbox/rc.xml >"$work/config/openbox/rc.xml"
  grep -q '<application type="dialog">' "$work/config/openbox/rc.xml" ||
    { echo "run-under-wm: no <applications> section in openbox's rc.xml" >&2; exit 1; }
fi
if [ "$manager" = fluxbox ]; then
  # fluxbox makes its configuration in the home folder on its first start;
  # its style would set a background through a helper that pops up a
  # message window where no background setter is installed.
  echo "background: none" >"$work/home/.fluxbox/overlay"
  HOME="$work/home" fluxbox >"$work/wm.log" 2>&1 &
else
  XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/wm.log" 2>&1 &
fi
wm_pid=$!
# The manager is ready once it announces the current desktop.
for _ in $(seq 1 100); do
  xdotool get_desktop >/dev/null 2>&1 && break
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.1
done
if ! xdotool get_desktop >/dev/null 2>&1; then
  echo "run-under-wm: $manager did not start on $DISPLAY" >&2
  cat "$work/wm.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
"$@"
