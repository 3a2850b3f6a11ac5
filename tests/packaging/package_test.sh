#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and
# checks its name, control fields, file list and programs with dpkg-deb, the
# programs' hardening (when the build has it: third argument ON), and, when
# lintian is installed, that lintian finds no error and no warning.
set -euo pipefail
build="$1"
version="$2"
hardened="${3:-OFF}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
arch="$(dpkg --print-architecture)"
deb="$work/out/tagwright_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tagwright ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
depends="$(field Depends)"
# What the programs link, as dpkg-shlibdeps found it, with versions.
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libudev1 libcups2; do
  grep -Eq "(^|, )${lib//+/\\+} \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# Nothing of the build machine: no development packages, no test libraries.
if grep -Eq -- '-dev|gtest|gmock|benchmark' <<<"$depends"; then fail "Depends: $depends"; fi

# The file list, exactly.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./|/|' | sort >"$work/files"
{
  echo /usr/bin/tagwright
  echo /usr/bin/tagwright-cli
  echo /usr/bin/tagwright-virtual-printer
  echo /usr/share/applications/org.tagwright.Tagwright.desktop
  echo /usr/share/doc/tagwright/README.md
  echo /usr/share/doc/tagwright/changelog.gz
  echo /usr/share/doc/tagwright/copyright
  for size in 16 22 24 32 48 64 128 256; do
    echo "/usr/share/icons/hicolor/${size}x${size}/apps/org.tagwright.Tagwright.png"
  done
  echo /usr/share/icons/hicolor/scalable/apps/org.tagwright.Tagwright.svg
  echo /usr/share/man/man1/tagwright-cli.1.gz
  echo /usr/share/man/man1/tagwright-virtual-printer.1.gz
  echo /usr/share/man/man1/tagwright.1.gz
  echo /usr/share/metainfo/org.tagwright.Tagwright.metainfo.xml
} | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "file list"
# Everything owned by root, programs executable, data not.
dpkg-deb -c "$deb" | awk '$2 != "root/root" {print; bad=1} END {exit bad}' || fail "owner"
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {print; bad=1}
                          $NF ~ /\/bin\/./ && $1 != "-rwxr-xr-x" {print; bad=1}
                          $NF ~ /\/share\/./ && $1 !~ /^(d|-rw-r--r--)/ {print; bad=1} END {exit bad}' ||
  fail "modes"

dpkg-deb -x "$deb" "$work/root"
root="$work/root"
for program in tagwright tagwright-cli tagwright-virtual-printer; do
  description="$(file -b "$root/usr/bin/$program")"
  grep -q ELF <<<"$description" || fail "$program: $description"
  grep -q 'not stripped' <<<"$description" && fail "$program is not stripped"
  grep -q 'with debug_info' <<<"$description" && fail "$program carries debug information"
done
# What lintian and a distribution need: the licence in machine-readable form,
# and a changelog whose latest entry is this version.
doc="$root/usr/share/doc/tagwright"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "copyright is not machine-readable"
grep -q '^License: GPL-3+' "$doc/copyright" || fail "copyright names no GPL-3+"
[ "$(gzip -dc "$doc/changelog.gz" | head -n1)" = "tagwright ($version) unstable; urgency=medium" ] ||
  fail "changelog: $(gzip -dc "$doc/changelog.gz" | head -n1)"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  "$root/usr/share/metainfo/org.tagwright.Tagwright.metainfo.xml" || fail "metainfo licence"
if [ "$hardened" = ON ]; then
  for program in tagwright tagwright-cli tagwright-virtual-printer; do
    binary="$root/usr/bin/$program"
    # Whole outputs first: grep -q would cut readelf off (pipefail).
    header="$(readelf -h "$binary")" segments="$(readelf -lW "$binary")"
    dynamic="$(readelf -dW "$binary")" symbols="$(readelf --dyn-syms -W "$binary")"
    grep -q 'Type: *DYN' <<<"$header" || fail "$program is no PIE"
    grep -q GNU_RELRO <<<"$segments" || fail "$program has no relro"
    grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || fail "$program is not bound now"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    grep -Eq '__[a-z]+_chk@' <<<"$symbols" || fail "$program has no fortified calls"
  done
fi
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian"; }
fi
# The installed program runs (no display is needed for --version and --help).
[ "$("$root/usr/bin/tagwright" --version)" = "tagwright $version" ] || fail "--version"
"$root/usr/bin/tagwright-virtual-printer" --help >/dev/null || fail "virtual printer --help"
desktop-file-validate "$root/usr/share/applications/org.tagwright.Tagwright.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tagwright.Tagwright.metainfo.xml" >/dev/null
for size in 16 22 24 32 48 64 128 256; do
  file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/org.tagwright.Tagwright.png" |
    grep -q "PNG image data, $size x $size" || fail "icon ${size}x${size}"
done
# Each manual page names every option its program's --help lists.
check_manual() {
  local program="$1" page
  shift
  page="$(gzip -dc "$root/usr/share/man/man1/$program.1.gz" | sed 's/\\-/-/g')"
  for option in $("$root/usr/bin/$program" "$@" --help | grep -Eo -- '--[a-z][a-z-]+' | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "$program.1 does not describe $option"
  done
}
check_manual tagwright
check_manual tagwright-virtual-printer
# The command line's page covers every subcommand's options too.
[ "$("$root/usr/bin/tagwright-cli" --version)" = "tagwright-cli $version" ] || fail "tagwright-cli --version"
check_manual tagwright-cli
"$root/usr/bin/tagwright-cli" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF {print $1}' | sort -u |
  while read -r subcommand; do check_manual tagwright-cli "$subcommand"; done
# It links no Qt at all.
if objdump -p "$root/usr/bin/tagwright-cli" | grep -q 'NEEDED.*libQt'; then fail "tagwright-cli links Qt"; fi
echo "package $(basename "$deb") checked"
