#!/usr/bin/env bash
# The layering of src/: a feature folder includes only ui/, port/, language/,
# platform/ and itself; every core/ folder (app/core/ too), port/, language/
# and platform/ include no Qt; language/ includes nothing of the program but
# itself; only app/ knows every window; cli/ includes only the core/ folders
# of the features. Prints each offending include and fails on any.
set -u
src="$1/src"
features=(settings calibration tester download rfid preview)
bad=0
report() { echo "$1"; bad=1; }
for f in "${features[@]}"; do
  [ -d "$src/$f" ] || continue
  for other in "${features[@]}" app; do
    [ "$other" = "$f" ] && continue
    while IFS= read -r hit; do report "$hit: a feature includes a sibling"; done \
      < <(grep -rnE "#include \"$other/" "$src/$f" 2>/dev/null)
  done
  if [ -d "$src/$f/core" ]; then
    while IFS= read -r hit; do report "$hit: plain code includes Qt"; done \
      < <(grep -rnE '#include <Q' "$src/$f/core")
  fi
done
for low in language port platform ui; do
  for up in "${features[@]}" app; do
    while IFS= read -r hit; do report "$hit: a lower layer includes a window folder"; done \
      < <(grep -rnE "#include \"$up/" "$src/$low" 2>/dev/null)
  done
done
if [ -d "$src/language" ]; then
  while IFS= read -r hit; do report "$hit: the language folder includes the program above it"; done \
    < <(grep -rnE '#include "' "$src/language" | grep -vE '#include "language/')
fi
for plain in language port platform app/core; do
  while IFS= read -r hit; do report "$hit: plain code includes Qt"; done \
    < <(grep -rnE '#include <Q' "$src/$plain")
done
# The command line knows every operation and no window: it includes no Qt,
# and from the feature folders only their core/.
if [ -d "$src/cli" ]; then
  while IFS= read -r hit; do report "$hit: the command line includes Qt"; done \
    < <(grep -rnE '#include <Q' "$src/cli")
  while IFS= read -r hit; do report "$hit: the command line includes a window folder"; done \
    < <(grep -rnE '#include "(settings|calibration|tester|download|rfid|preview|app|ui)/' "$src/cli" |
        grep -vE '#include "(settings|calibration|tester|download|rfid|preview|app)/core/')
fi
if [ "$bad" -ne 0 ]; then exit 1; fi
echo "layering: 1 passed, 0 failed"
