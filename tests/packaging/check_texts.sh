#!/usr/bin/env bash
# The texts that describe the programs against what `corvanta-render --help` offers: every output format is named by
# both manual pages, the AppStream metainfo, the Debian package description and the user manual; every option is
# described by the renderer's manual page and the user manual, whose pictures and links within it all resolve.
#   check_texts.sh SOURCE_DIR RENDER_PROGRAM
set -euo pipefail
source_dir=$1
render=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

help=$("$render" --help)
formats=$(grep -oE '\.(jpe?g|bmp|gif|png|svg|pdf)\b' <<<"$help" | sed 's/^\.//; s/jpe\?g/JPEG/' | tr a-z A-Z | sort -u)
[ "$(wc -w <<<"$formats")" -ge 6 ] || fail "corvanta-render --help names too few formats: $formats"
options=$(grep -oE '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u)
[ -n "$options" ] || fail "corvanta-render --help lists no options"

render_man=$(MANWIDTH=200 man -l "$source_dir/packaging/man/corvanta-render.1.in" 2>/dev/null)
program_man=$(MANWIDTH=200 man -l "$source_dir/packaging/man/corvanta.1.in" 2>/dev/null)
metainfo=$(cat "$source_dir/packaging/app.corvanta.Corvanta.metainfo.xml")
# The package description as CPack gets it: the quoted lines of CPACK_DEBIAN_PACKAGE_DESCRIPTION.
debian=$(sed -n '/CPACK_DEBIAN_PACKAGE_DESCRIPTION/,/")/p' "$source_dir/packaging/CMakeLists.txt")
[ -n "$debian" ] || fail "no Debian package description in packaging/CMakeLists.txt"
manual_file=$source_dir/doc/manual/index.html
manual=$(cat "$manual_file")

for format in $formats; do
  for text in render_man program_man metainfo debian manual; do
    grep -qw "$format" <<<"${!text}" || fail "$text does not name the $format format"
  done
done
for option in $options; do
  grep -qe "$option\b" <<<"$render_man" || fail "man corvanta-render does not describe $option"
  grep -qe "$option\b" <<<"$manual" || fail "the user manual does not describe $option"
done
for placeholder in '{row}' '{row:N}' '{N}'; do
  grep -qF "$placeholder" <<<"$help" || fail "corvanta-render --help does not describe $placeholder"
  grep -qF "$placeholder" <<<"$manual" || fail "the user manual does not describe $placeholder"
done

# The manual's pictures exist, and its links within the page lead to a section.
for picture in $(grep -oE 'src="[^"]+"' "$manual_file" | cut -d'"' -f2); do
  [ -f "$source_dir/doc/manual/$picture" ] || fail "the user manual shows a missing picture: $picture"
  file -b "$source_dir/doc/manual/$picture" | grep -q '^PNG image data' || fail "$picture is not a PNG picture"
done
for anchor in $(grep -oE 'href="#[^"]+"' "$manual_file" | cut -d'#' -f2 | tr -d '"'); do
  grep -q "id=\"$anchor\"" "$manual_file" || fail "the user manual links to a missing section: #$anchor"
done
echo "ok: $(wc -w <<<"$formats") formats, $(wc -w <<<"$options") options"
