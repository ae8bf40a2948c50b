#!/usr/bin/env bash
# Every option a program's --help lists has an entry in its manual page (a .TP paragraph), and its
# page has no entry for an option the program lacks; man reads every page without a complaint.
#   manpages_test.sh BIN_DIR MAN_DIR
set -euo pipefail
bin=$1 man=$2
status=0
for program in tellwick tellwick-track tellwick-replay tellwick-sink; do
  page="$man/$program.1"
  helped=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  paged=$(awk 'previous == ".TP" { print } { previous = $0 }' "$page" \
    | grep -o -- '\\-\\-[a-z][a-z\\-]*' | sed 's/\\-/-/g' | sort -u)
  missing=$(comm -23 <(echo "$helped") <(echo "$paged"))
  extra=$(comm -13 <(echo "$helped") <(echo "$paged"))
  [ -z "$missing" ] || { echo "$page lacks: $missing"; status=1; }
  [ -z "$extra" ] || { echo "$page names options $program does not take: $extra"; status=1; }
  if command -v man > /dev/null; then
    complaints=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 > /dev/null || true)
    [ -z "$complaints" ] || { echo "$page: $complaints"; status=1; }
  fi
done
exit $status
