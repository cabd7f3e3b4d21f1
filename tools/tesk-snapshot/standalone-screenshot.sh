#!/usr/bin/env bash
# Opens the real Standalone window on a virtual X display and saves a picture of it, cropped to the
# window. Usage: tools/tesk-snapshot/standalone-screenshot.sh <Standalone binary> <output.png>
# Needs xvfb, xauth, x11-apps (xwd) and imagemagick (convert).
set -euo pipefail

if [ "${1:-}" != "--inside-display" ]; then
    [ $# -eq 2 ] || { echo "usage: $0 <Standalone binary> <output.png>" >&2; exit 2; }
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside-display "$1" "$(realpath -m "$2")"
fi

app="$2"
out="$3"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A scratch home and data folders: the app prepares its data folder and saves its settings there.
mkdir -p "$scratch/home" "$scratch/data" "$scratch/system"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS="$scratch/system"

"$app" >"$scratch/app.log" 2>&1 &
app_pid=$!

# The pointer starts in the middle of the screen, over the window; park it in a corner so the
# picture shows no hovered control.
python3 - <<'PY'
import ctypes, ctypes.util
x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
display = x11.XOpenDisplay(None)
x11.XWarpPointer(display, 0, x11.XDefaultRootWindow(display), 0, 0, 0, 0, 1279, 799)
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XFlush(display)
PY

sleep 8
mkdir -p "$(dirname "$out")"
xwd -root -silent | convert xwd:- -trim +repage -strip "PNG24:$out"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
echo "$out"
