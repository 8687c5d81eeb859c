#!/usr/bin/env bash
# Checks an installed tree of Corvanta, as `cmake --install` or the Debian package lays it out:
#   check_tree.sh ROOT PREFIX VERSION
# ROOT/PREFIX holds exactly the expected files; the desktop entry and the AppStream metainfo pass their validators;
# the MIME package, installed into a temporary XDG_DATA_HOME, makes xdg-mime name a project's type; the icons have
# their sizes; the manual pages render without warnings and cover every option of `corvanta-render --help`.
set -euo pipefail
root=$1
prefix=$2
version=$3
tree=$root$prefix
app_id=app.corvanta.Corvanta
mime_type=application/x-corvanta-project
mime_icon=application-x-corvanta-project

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

video_module=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/corvanta/corvanta-video.so
expected=(
  bin/corvanta
  bin/corvanta-render
  "$video_module"
  share/applications/$app_id.desktop
  share/metainfo/$app_id.metainfo.xml
  share/mime/packages/$app_id.xml
  share/man/man1/corvanta.1.gz
  share/man/man1/corvanta-render.1.gz
  share/doc/corvanta/index.html
  share/doc/corvanta/manual.css
  share/corvanta/color/corvanta-cmyk.icc
)
# The templates, every one of the source's templates folder.
for template in "$(dirname "$0")"/../../templates/*.cva; do
  expected+=("share/corvanta/templates/$(basename "$template")")
done
# The user manual's pictures: every one the manual shows.
for picture in $(grep -oE 'src="[^"]+"' "$tree/share/doc/corvanta/index.html" | cut -d'"' -f2 | sort -u); do
  expected+=("share/doc/corvanta/$picture")
done
for context_name in apps/$app_id mimetypes/$mime_icon; do
  for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/$context_name.png")
  done
  expected+=("share/icons/hicolor/scalable/$context_name.svg")
done

# Exactly these files, nothing missing and nothing else.
actual=$(cd "$tree" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$actual" != "$wanted" ]; then
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
  fail "the installed files differ from the expected list (< expected, > installed)"
fi
[ -x "$tree/bin/corvanta" ] && [ -x "$tree/bin/corvanta-render" ] || fail "the programs are not executable"
# The installed renderer finds the installed templates (those beside it come first).
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$tree/bin/corvanta-render" --list-templates | grep -q '^winner ' ||
  fail "corvanta-render --list-templates does not list the installed templates"
# FFmpeg's libraries and libvpx belong to the video module alone, which the installed renderer finds for a clip.
! ldd "$tree/bin/corvanta" "$tree/bin/corvanta-render" | grep -E 'lib(avcodec|avformat|swscale|vpx)' ||
  fail "a program links FFmpeg's libraries or libvpx: they belong to $video_module"
ldd "$tree/$video_module" | grep libavcodec >/dev/null || fail "$video_module does not link libavcodec"
clip=$(mktemp -d)
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$tree/bin/corvanta-render" \
  "$(dirname "$0")/../data/render/award.cva" -o "$clip/clip.mp4" --animate fade --duration 0.1 --fps 10 \
  --size 32x18 --quiet || fail "the installed renderer writes no clip"
[ -s "$clip/clip.mp4" ] || fail "the installed renderer's clip is empty"
rm -rf "$clip"

# Desktop entry: valid, started with a file, Graphics, our project type.
desktop=$tree/share/applications/$app_id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
grep -qx 'Exec=corvanta %f' "$desktop" || fail "the desktop entry does not run 'corvanta %f'"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"
grep -q '^Categories=\(.*;\)\?Graphics;' "$desktop" || fail "the desktop entry is not in Graphics"
grep -qx "MimeType=$mime_type;" "$desktop" || fail "the desktop entry does not open $mime_type"

# AppStream metainfo: valid without the network, about this desktop entry, with this version's release notes.
metainfo=$tree/share/metainfo/$app_id.metainfo.xml
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "metainfo: no launchable"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo: no screenshot"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "metainfo: the newest release is '$newest', the program is $version"

# Icons: PNGs of their nominal sizes and SVGs, for the program and for its project files.
for context_name in apps/$app_id mimetypes/$mime_icon; do
  for size in 16 32 48 64 128 256; do
    icon=$tree/share/icons/hicolor/${size}x${size}/$context_name.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" || fail "$icon: $(file -b "$icon")"
  done
  svg=$tree/share/icons/hicolor/scalable/$context_name.svg
  file -b "$svg" | grep -q 'SVG' || fail "$svg: $(file -b "$svg")"
done

# The MIME package on its own, in a data folder of this test: a .cva file, and a project without the extension by
# its [General] section; another INI file with a [General] section stays what it was.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME=$scratch/data
export XDG_CURRENT_DESKTOP=X-Generic
unset KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID DESKTOP_SESSION
mkdir -p "$XDG_DATA_HOME/mime/packages"
cp "$tree/share/mime/packages/$app_id.xml" "$XDG_DATA_HOME/mime/packages/"
update-mime-database "$XDG_DATA_HOME/mime"
project=$'[General]\r\nNumberOfLines=3\r\nUseMasterFont=1\r\n[Line0]\r\nText=Best Picture\r\n'
printf '%s' "$project" >"$scratch/some.cva"
printf '%s' "$project" >"$scratch/award-without-extension"
printf '\xef\xbb\xbf%s' "$project" >"$scratch/with-byte-order-mark"
printf '[General]\nwindowState=1\n' >"$scratch/other-settings"
for case in "some.cva:$mime_type" "award-without-extension:$mime_type" "with-byte-order-mark:$mime_type" \
            "other-settings:text/plain"; do
  name=${case%%:*}
  want=${case#*:}
  got=$(xdg-mime query filetype "$scratch/$name")
  [ "$got" = "$want" ] || fail "xdg-mime query filetype $name gives '$got', not $want"
done
grep -qx "$mime_type:$mime_icon" "$XDG_DATA_HOME/mime/icons" || fail "the project type does not name its icon"

# Manual pages: no warnings at 80 columns, and every option of the renderer's help is described.
for page in corvanta corvanta-render; do
  man_file=$tree/share/man/man1/$page.1.gz
  warnings=$(MANWIDTH=80 man --warnings -l "$man_file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
  MANWIDTH=80 man -l "$man_file" 2>/dev/null | grep -q "Corvanta $version" || fail "man $page: not version $version"
done
rendered=$(MANWIDTH=200 man -l "$tree/share/man/man1/corvanta-render.1.gz" 2>/dev/null)
options=$("$tree/bin/corvanta-render" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u)
[ -n "$options" ] || fail "corvanta-render --help lists no options"
for option in $options; do
  grep -qe "$option\b" <<<"$rendered" || fail "man corvanta-render does not describe $option"
done
echo "ok: $tree"
