#!/usr/bin/env bash
# Opens the real Standalone window on a virtual X display and saves a picture of it, cropped to the
# window. Usage: tools/tesk-snapshot/standalone-screenshot.sh <Standalone binary> <output.png> [scale]
# With a scale (0.75 to 2) the window opens at that size, as a project saved at that size would.
# Needs xvfb, xauth, x11-apps (xwd) and imagemagick (convert).
set -euo pipefail

screen_width=1920
screen_height=1400

if [ "${1:-}" != "--inside-display" ]; then
    [ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 <Standalone binary> <output.png> [scale]" >&2; exit 2; }
    exec xvfb-run -a -s "-screen 0 ${screen_width}x${screen_height}x24" "$0" --inside-display "$1" \
        "$(realpath -m "$2")" "${3:-}"
fi

app="$2"
out="$3"
scale="${4:-}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A scratch home and data folders: the app prepares its data folder and saves its settings there.
mkdir -p "$scratch/home" "$scratch/data" "$scratch/system"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS="$scratch/system"

if [ -n "$scale" ]; then
    # The Standalone restores the plug-in's state from its settings file: a state holding only the
    # window's scale, in JUCE's own wrapping and base-64 flavour.
    mkdir -p "$HOME/.config"
    python3 - "$scale" "$HOME/.config/Tesk Piano.settings" <<'PY'
import struct, sys
scale, settings = sys.argv[1], sys.argv[2]
text = ('<?xml version="1.0" encoding="UTF-8"?>\n<TeskPianoParams presetIndex="0" editorScale="%s"/>\n'
        % float(scale)).encode() + b"\0"
blob = struct.pack("<II", 0x21324356, len(text)) + text

table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
bits = int.from_bytes(blob, "little")  # JUCE reads the bits from the lowest of the first byte up
chars = "".join(table[(bits >> (6 * i)) & 63] for i in range((len(blob) * 8 + 5) // 6))
with open(settings, "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
            '  <VALUE name="filterState" val="%d.%s"/>\n</PROPERTIES>\n' % (len(blob), chars))
PY
fi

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
x11.XWarpPointer(display, 0, x11.XDefaultRootWindow(display), 0, 0, 0, 0, 1919, 1399)
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XFlush(display)
PY

sleep 8
mkdir -p "$(dirname "$out")"
xwd -root -silent | convert xwd:- -trim +repage -strip "PNG24:$out"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
echo "$out"
