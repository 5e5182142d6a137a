#!/bin/sh
# The refresh command on the tiny fixture of this directory, which has the
# data set's layout: the tables and the report must be the expected ones,
# and inkpost-mkdb must build the tables.
# usage: run_test.sh REFRESH_DATA.py FIXTURE_DIR INKPOST_MKDB
# Exit 77 (skipped) when python3 or its yaml module is missing.
script=$1 fixture=$2 mkdb=$3

if ! command -v python3 >/dev/null 2>&1; then
  echo "SKIPPED: python3 is not installed"
  exit 77
fi
if ! python3 -c 'import yaml' >/dev/null 2>&1; then
  echo "SKIPPED: the Python module yaml is missing (apt-get install python3-yaml)"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/inkpost-refresh-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# The main path: exit 0, the tables and one report line per changed value.
python3 "$script" --out "$work" "$fixture" 2>"$work/report" || fail "refresh_data.py exited $? on the fixture"
sed '$d' "$work/report" >"$work/changes"
tail -n 1 "$work/report" | grep -q "4 members and 3 committees written" || fail "no closing line: $(tail -n 1 "$work/report")"
for file in members.csv committees.csv; do
  cmp -s "$fixture/expected/$file" "$work/$file" || { fail "$file differs:"; diff "$fixture/expected/$file" "$work/$file"; }
done
cmp -s "$fixture/expected/report.txt" "$work/changes" || { fail "the report differs:"; diff "$fixture/expected/report.txt" "$work/changes"; }
mkdir "$work/db"
"$mkdb" "$work/members.csv" "$work/committees.csv" "$work/db" || fail "inkpost-mkdb refused the tables"

# A long committee name without a known shortening: written, reported, exit 2.
mkdir "$work/unknown" "$work/unknown-out"
cp "$fixture"/*.yaml "$work/unknown/"
sed 's/thomas_id: HSZS/thomas_id: HSZZ/' "$fixture/committees-current.yaml" >"$work/unknown/committees-current.yaml"
python3 "$script" --out "$work/unknown-out" "$work/unknown" 2>"$work/unknown-report"
status=$?
[ "$status" = 2 ] || fail "exit $status, not 2, for a long name without a shortening"
grep -q "^refresh_data: HSZZ: committee name .* is 109 characters long, the field holds 80, and no shortening is known" \
  "$work/unknown-report" || { fail "no report of the long name:"; cat "$work/unknown-report"; }

# A directory that is no checkout: exit 1 naming the missing files.
python3 "$script" --out "$work/db" "$work/db" 2>"$work/missing-report"
status=$?
[ "$status" = 1 ] || fail "exit $status, not 1, for a directory without the data set"
grep -q "missing legislators-current.yaml, legislators-district-offices.yaml" "$work/missing-report" ||
  { fail "no report of the missing files:"; cat "$work/missing-report"; }

# Without PyYAML: how to install it, exit 1.
mkdir "$work/noyaml"
echo 'raise ImportError("hidden for the test")' >"$work/noyaml/yaml.py"
PYTHONPATH="$work/noyaml" python3 "$script" --out "$work/db" "$fixture" 2>"$work/noyaml-report"
status=$?
[ "$status" = 1 ] || fail "exit $status, not 1, without yaml"
grep -q "apt-get install python3-yaml" "$work/noyaml-report" || { fail "no install hint:"; cat "$work/noyaml-report"; }

exit $failed
