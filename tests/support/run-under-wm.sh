#!/usr/bin/env bash
# Runs one test program on a virtual X display of its own with a window
# manager: starts Xvfb on a free display and the manager on it, runs the
# program with the xcb platform, and always stops both, whatever the test did.
# Usage: run-under-wm.sh [--fluxbox|--xfwm4] [--dialogs-centred] [--composited] PROGRAM [ARGS...]
# The manager is openbox, or fluxbox with --fluxbox, or xfwm4 (its own
# compositor off) with --xfwm4, on a session bus of its own.
# --dialogs-centred: openbox places every dialog in the middle of the screen
# itself, wherever the program asked for it.
# --composited: a compositing manager (xcompmgr) beside it: windows keep
# their contents off the screen, so one that comes up above another uncovers
# nothing of it (no expose reaches the program).
set -uo pipefail

manager=openbox
dialogs_centred=""
composited=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fluxbox) manager=fluxbox; shift ;;
    --xfwm4) manager=xfwm4; shift ;;
    --dialogs-centred) dialogs_centred=1; shift ;;
    --composited) composited=1; shift ;;
    *) break ;;
  esac
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
compositor_pid=""
bus_pid=""
cleanup() {
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null && wait "$compositor_pid" 2>/dev/null
  # Killed outright: fluxbox's handler of SIGTERM calls into Xlib, and when
  # the signal lands inside another Xlib call it deadlocks for good.
  [ -n "$wm_pid" ] && kill -KILL "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

tools=(Xvfb "$manager" xdotool xwininfo xprop)
[ -n "$composited" ] && tools+=(xcompmgr)
[ "$manager" = xfwm4 ] && tools+=(dbus-daemon)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "run-under-wm: $tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done

# Each server gets a display number of its own choosing and holds its lock
# file. A server left to pick a free number itself takes no lock, and while
# it tries the numbers in use, a client of the server that has one may fail
# to connect. A number held by a running server makes Xvfb exit at once:
# then another. Xvfb writes the number to fd 3 once it listens.
for _ in $(seq 1 20); do
  number=$((100 + RANDOM % 900))
  Xvfb ":$number" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  while [ ! -s "$work/display" ] && kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.1
  done
  [ -s "$work/display" ] && break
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
# On a loaded machine a manager started as soon as the number was written
# has been seen to miss the display: it starts once a client has connected
# (-noreset: the server stays as it is when that client leaves).
until xdpyinfo >/dev/null 2>&1; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "run-under-wm: Xvfb on $DISPLAY ended" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done

if [ "$manager" = fluxbox ]; then
  # fluxbox makes its configuration in the home folder on its first start;
  # its style would set a background through a helper that pops up a
  # message window where no background setter is installed.
  echo "background: none" >"$work/home/.fluxbox/overlay"
  # On a loaded machine it has still been seen to call its background
  # setter, whose message window then sits on the screen: it finds one that
  # does nothing.
  mkdir -p "$work/bin"
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/fbsetbg"
  chmod +x "$work/bin/fbsetbg"
  HOME="$work/home" PATH="$work/bin:$PATH" fluxbox >"$work/wm.log" 2>&1 &
elif [ "$manager" = xfwm4 ]; then
  # xfwm4 reads its settings through a session bus (xfconf), which it
  # starts by activation: a bus of its own, gone with the run.
  dbus-daemon --session --nofork --address="unix:path=$work/bus" >"$work/bus.log" 2>&1 &
  bus_pid=$!
  until [ -S "$work/bus" ]; do
    kill -0 "$bus_pid" 2>/dev/null || { echo "run-under-wm: the session bus ended" >&2; cat "$work/bus.log" >&2; exit 1; }
    sleep 0.1
  done
  HOME="$work/home" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus" xfwm4 --compositor=off >"$work/wm.log" 2>&1 &
else
  XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/wm.log" 2>&1 &
fi
wm_pid=$!
# The manager is ready once it announces the current desktop.
while ! xdotool get_desktop >/dev/null 2>&1 && kill -0 "$wm_pid" 2>/dev/null; do
  sleep 0.1
done
if ! xdotool get_desktop >/dev/null 2>&1; then
  echo "run-under-wm: $manager did not start on $DISPLAY" >&2
  cat "$work/wm.log" >&2
  exit 1
fi

if [ -n "$composited" ]; then
  xcompmgr >"$work/compositor.log" 2>&1 &
  compositor_pid=$!
  # Ready once it has made the window that holds the screen's compositing
  # selection; it redirects the windows right after.
  until xdotool search --name '^xcompmgr$' >/dev/null 2>&1; do
    kill -0 "$compositor_pid" 2>/dev/null || { echo "run-under-wm: xcompmgr ended" >&2; cat "$work/compositor.log" >&2; exit 1; }
    sleep 0.1
  done
fi

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
"$@"
