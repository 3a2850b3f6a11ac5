#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and
# checks its name, control fields, file list and programs with dpkg-deb.
set -euo pipefail
build="$1"
version="$2"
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
