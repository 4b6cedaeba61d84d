#!/bin/sh
# guides_installed_test.sh BUILDDIR: the install step puts each program's guide, Italian and
# English, with its style sheet, where the program's Help button opens it (the names of the
# string tables); each language's page links the other one.
set -u
build=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cmake --install "$build" --prefix "$dir" --component guide >"$dir/install.log" 2>&1 || {
  cat "$dir/install.log"; exit 1; }
status=0
# folder (inside the set's folder), Italian guide, English guide
while read -r folder italian english; do
  for page in "$italian" "$english"; do
    if ! grep -q '<html' "$dir/$folder/$page" 2>/dev/null; then
      echo "missing or not a page: $folder/$page"; status=1
    fi
  done
  [ -s "$dir/$folder/guide.css" ] || { echo "missing: $folder/guide.css"; status=1; }
  grep -q "href=\"$english\"" "$dir/$folder/$italian" 2>/dev/null || { echo "$italian does not link $english"; status=1; }
  grep -q "href=\"$italian\"" "$dir/$folder/$english" 2>/dev/null || { echo "$english does not link $italian"; status=1; }
done <<'TABLE'
HaldurXG/Help Guida_HaldurXG.html Help_HaldurXG.html
Plankor/Help Guida_Plankor.html Help_Plankor.html
Murvant/Help Guida_Murvant.html Help_Murvant.html
. Guida_Quessel.html Help_Quessel.html
TABLE
exit $status
