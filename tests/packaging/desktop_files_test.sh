#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo and the manual pages are valid.
set -euo pipefail
dir="$1"
desktop-file-validate "$dir/org.tagwright.Tagwright.desktop"
appstreamcli validate --no-net "$dir/org.tagwright.Tagwright.metainfo.xml"
# The metainfo names the desktop entry that is installed beside it.
grep -q '<launchable type="desktop-id">org.tagwright.Tagwright.desktop</launchable>' \
  "$dir/org.tagwright.Tagwright.metainfo.xml"
for page in "$dir"/*.1; do
  # groff reports unknown macros and bad escapes as warnings; any is a fault.
  out="$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)"
  if [ -n "$out" ]; then
    echo "$page: $out" >&2
    exit 1
  fi
done
echo "desktop entry, metainfo and manual pages valid"
