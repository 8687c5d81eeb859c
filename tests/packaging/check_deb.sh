#!/usr/bin/env bash
# Builds the Debian package with scripts/build-deb.sh (an unoptimised build of the release configuration in
# PACKAGE_BUILD_DIR: what is packed does not depend on the optimisation) and checks it from its files, without
# installing it: name, control fields, dependencies computed from the binaries, no maintainer scripts, stripped
# programs, and the unpacked tree through the installed tree's checks.
#   check_deb.sh SOURCE_DIR PACKAGE_BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
package_build=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

deb=$(bash "$source_dir/scripts/build-deb.sh" --unoptimised "$package_build" | tail -n1)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "corvanta_${version}_${arch}.deb" ] || fail "the package is named $(basename "$deb")"

dpkg-deb --info "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = corvanta ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo; do
  grep -qE "(^|, )${library//+/\\+} \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks a versioned $library: $depends"
done
grep -qE '(^|, )fonts-liberation(,|$)' <<<"$depends" || fail "Depends lacks fonts-liberation: $depends"
# The video module's libraries, found by dpkg-shlibdeps in the module as in the programs.
grep -qE '(^|, )libavcodec[0-9]+ \(>= [^)]+\)' <<<"$depends" || fail "Depends lacks libavcodec: $depends"
! grep -qE 'libasan|libubsan' <<<"$depends" || fail "a sanitized build was packed: $depends"
# The desktop, MIME and icon caches are refreshed by Debian's triggers: no maintainer scripts.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx './' | sort | tr '\n' ' ')
[ "$control" = "./control ./md5sums " ] || fail "control members: $control"

dpkg-deb --contents "$deb"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
listed=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
extracted=$(cd "$unpacked" && find . -type f | sort)
[ "$listed" = "$extracted" ] || fail "dpkg-deb --contents does not list what the package unpacks to"
for program in "$unpacked"/usr/bin/corvanta "$unpacked"/usr/bin/corvanta-render "$unpacked"/usr/lib/*/corvanta/*.so; do
  file -b "$program" | grep -q ', stripped' || fail "${program#"$unpacked"} is not stripped"
done
bash "$here/check_tree.sh" "$unpacked" /usr "$version"
