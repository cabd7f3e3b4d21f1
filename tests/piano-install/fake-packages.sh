#!/usr/bin/env bash
# Builds what scripts/get-piano.sh fetches, without a network: fake recordings
# (tesk-piano-fake-recordings, given the maker's options) packed as the npm tarballs, their pinned
# sha512s, and stand-ins for npm (copies a tarball and logs the package into OUT/npm.log) and
# mpg123 (copies the WAV stand-in). Only the velocity packages whose layers were made are packed.
# Usage: fake-packages.sh OUT FAKE_RECORDINGS_MAKER [maker options...]
# Then run the script with PATH="OUT/bin:$PATH" TESK_PIANO_PINNED=OUT/pinned.sha512.
set -euo pipefail

out=$(realpath -m "$1")
maker=$(realpath "$2")
shift 2
mkdir -p "$out"
"$maker" "$out/recordings" "$@"
mkdir -p "$out/tarballs"
: >"$out/pinned.sha512"
pack() { # package name, then the recordings it holds
    local name="$1" staging="$out/staging"
    shift
    rm -rf "$staging"
    mkdir -p "$staging/package/audio"
    (cd "$out/recordings" && cp "$@" "$staging/package/audio/")
    local tarball="$out/tarballs/audio-samples-$name-1.0.5.tgz"
    tar -czf "$tarball" -C "$staging" package
    echo "$(sha512sum "$tarball" | cut -d' ' -f1) @audio-samples/$name" >>"$out/pinned.sha512"
    rm -rf "$staging"
}
for layer in $(seq 1 16); do
    recordings=$(cd "$out/recordings" && ls -- *"v$layer.ogg" 2>/dev/null || true)
    [ -z "$recordings" ] || pack "piano-velocity$layer" $recordings
done
pack piano-release $(cd "$out/recordings" && ls -- rel*.ogg)
pack piano-mp3-pedals pedalD1.mp3 pedalU1.mp3

mkdir -p "$out/bin"
cat >"$out/bin/npm" <<EOF
#!/usr/bin/env bash
set -e
[ "\$1" = pack ] || exit 1
spec="\$2"; destination=""
while [ \$# -gt 0 ]; do
    [ "\$1" = --pack-destination ] && destination="\$2"
    shift
done
name="\${spec#@audio-samples/}"; name="\${name%@*}"
echo "\$name" >>"$out/npm.log"
cp "$out/tarballs/audio-samples-\$name-1.0.5.tgz" "\$destination/"
EOF
cat >"$out/bin/mpg123" <<'EOF'
#!/usr/bin/env bash
# mpg123 -q -w OUT IN
cp "$4" "$3"
EOF
chmod +x "$out/bin/npm" "$out/bin/mpg123"
