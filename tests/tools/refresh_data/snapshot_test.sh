#!/bin/sh
# The bundled tables are what the refresh makes of the bundled snapshot:
# members.csv, committees.csv and edition.csv byte for byte.
# usage: snapshot_test.sh REFRESH_DATA.py SNAPSHOT_DIR DATA_DIR
# Exit 77 (skipped) when python3 or its yaml module is missing.
script=$1 snapshot=$2 data=$3

. "$(dirname "$0")/need_python_yaml.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/inkpost-snapshot-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
python3 "$script" --out "$work" "$snapshot" 2>"$work/report" ||
  { echo "FAILED: refresh_data.py exited $? on the snapshot:"; cat "$work/report"; failed=1; }
for file in members.csv committees.csv edition.csv; do
  cmp -s "$data/$file" "$work/$file" ||
    { echo "FAILED: data/$file is not what the refresh makes of the snapshot:"; diff "$data/$file" "$work/$file"; failed=1; }
done
exit $failed
