#!/bin/sh
# The manual pages format without a single groff warning, and inkpost(1)
# describes every option that `inkpost --help` lists.
# usage: check_man_pages.sh MAN_DIR INKPOST
# Exit 77 (skipped) when groff is missing.
man_dir=$1 inkpost=$2
command -v groff >/dev/null 2>&1 || { echo "groff is missing (apt-get install groff-base)"; exit 77; }
failed=0
for page in "$man_dir"/*.1; do
  warnings=$(groff -Tutf8 -ww -z -man "$page" 2>&1)
  [ -z "$warnings" ] || { echo "FAILED: $page: $warnings"; failed=1; }
done
options=$("$inkpost" --help | sed -n 's/^  \(-., \)\{0,1\} *\(--[a-z-]*\).*/\2/p')
[ -n "$options" ] || { echo "FAILED: no options in inkpost --help"; failed=1; }
# The tags of the page's .TP entries, as plain text: ".BR \-h ", " \-\-help"
# gives "-h, --help".
tags=$(awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' "$man_dir/inkpost.1" | sed 's/^\.[BIR]* *//; s/\\-/-/g; s/"//g')
for option in $options; do
  printf '%s\n' "$tags" | grep -q -- "\(^\|[ ,]\)$option\( \|,\|$\)" ||
    { echo "FAILED: inkpost(1) has no entry for $option"; failed=1; }
done
exit $failed
