#!/usr/bin/env bash
# Writes the seeds that are too large to keep in the repository into a target's corpus folder: files at the limits
# the readers enforce, and the colour profiles this machine has.
#   large-seeds.sh TARGET FOLDER
set -euo pipefail
target="$1"
corpus="$2"

# An INI file of the given size exactly, made of a project's lines and then comment lines.
ini_of_size() {
    local size="$1" head="$2"
    printf '%s' "$head"
    head -c $(( size - ${#head} )) < <(yes '; filler line of a file at its limit' | tr -d '\n')
}

project='[General]\r\nNumberOfLines=4\r\nLaurelLeavesStyle=5\r\nWreathFinish=3\r\nTextFinish=2\r\n[Line0]\r\nText=Big\r\nFontSize=500\r\nHeight=4000\r\n[Line1]\r\nText=Limit\r\n;'
case "$target" in
render_values|recovery)
    head=$(printf "$project")
    [[ "$target" == recovery ]] && head=$(printf '%s\r\n[Recovery]\r\nPath=/tmp/award.cva\r\nTime=2026-12-17T20:00:00.000Z\r\n;' "$head")
    [[ -f "$corpus/at-the-limit" ]] || ini_of_size 4194304 "$head" >"$corpus/at-the-limit"
    [[ -f "$corpus/past-the-limit" ]] || ini_of_size 4194305 "$head" >"$corpus/past-the-limit"
    ;;
print_writers)
    # The settings bytes, then a line as long as a 1 MB table row.
    [[ -f "$corpus/row-at-the-limit" ]] ||
        { printf '\x02\x01\x05\x20\x03\x02\x01\x00'
          head -c 1048576 < <(yes 'Best Picture & <Film> Days ]]> ' | tr -d '\n'); } >"$corpus/row-at-the-limit"
    ;;
icc)
    for profile in /usr/share/color/icc/ghostscript/default_cmyk.icc /usr/share/color/icc/ghostscript/ps_cmyk.icc \
                   /usr/share/color/icc/ghostscript/srgb.icc; do
        [[ -f "$profile" && ! -f "$corpus/$(basename "$profile")" ]] && cp "$profile" "$corpus/"
    done
    ;;
esac
exit 0
