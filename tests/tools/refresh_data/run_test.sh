#!/bin/sh
# The refresh command on the tiny fixture of this directory, which has the
# data set's layout: the tables and the report must be the expected ones,
# inkpost-mkdb must build the tables, and bad input must leave the output
# directory as it was.
# usage: run_test.sh REFRESH_DATA.py FIXTURE_DIR INKPOST_MKDB [BUILT_REFRESH VERSION]
# (BUILT_REFRESH: the inkpost-refresh the build installs, its version put in.)
# Exit 77 (skipped) when python3 or its yaml module is missing.
script=$1 fixture=$2 mkdb=$3 built_refresh=$4 version=$5

. "$(dirname "$0")/need_python_yaml.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/inkpost-refresh-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# The main path: exit 0, the tables and one report line per changed value
# or chosen address.
python3 "$script" --as-of 2026-06-15 --out "$work" "$fixture" 2>"$work/report" ||
  fail "refresh_data.py exited $? on the fixture"
sed '$d' "$work/report" >"$work/changes"
tail -n 1 "$work/report" | grep -q "8 members and 3 committees of the 119th Congress as of 2026-06-15 (--as-of) written" ||
  fail "no closing line: $(tail -n 1 "$work/report")"
for file in members.csv committees.csv edition.csv; do
  cmp -s "$fixture/expected/$file" "$work/$file" || { fail "$file differs:"; diff "$fixture/expected/$file" "$work/$file"; }
done
cmp -s "$fixture/expected/report.txt" "$work/changes" || { fail "the report differs:"; diff "$fixture/expected/report.txt" "$work/changes"; }
mkdir "$work/db"
"$mkdb" "$work/members.csv" "$work/committees.csv" "$work/db" || fail "inkpost-mkdb refused the tables"

# A copy of the fixture, with legislators-current.yaml edited by a sed script.
copy() {
  rm -rf "$work/copy" && mkdir "$work/copy" && cp "$fixture"/*.yaml "$work/copy/" &&
    sed "$1" "$fixture/legislators-current.yaml" >"$work/copy/legislators-current.yaml"
}

# Input the refresh cannot make true tables of: exit 1, the member and what
# it lacks named, and the output directory as it was.
refuses() {  # NAME SED_SCRIPT REPORT_PATTERN [OPTION...]
  name=$1 edit=$2 pattern=$3
  shift 3
  copy "$edit"
  rm -rf "$work/out" && mkdir "$work/out" && echo "old table" >"$work/out/members.csv"
  python3 "$script" "$@" --out "$work/out" "$work/copy" 2>"$work/refused"
  status=$?
  [ "$status" = 1 ] || fail "$name: exit $status, not 1"
  grep -q "$pattern" "$work/refused" || { fail "$name: no report matching '$pattern':"; cat "$work/refused"; }
  grep -q "nothing written" "$work/refused" || fail "$name: the report does not say that nothing was written"
  [ "$(ls -A "$work/out")" = members.csv ] && [ "$(cat "$work/out/members.csv")" = "old table" ] ||
    { fail "$name: the output directory changed:"; ls -A "$work/out"; }
}
refuses "a member without a last name" 's/^    last: Stefanik$//' \
  "^refresh_data: legislators-current.yaml: member 3 (NY-21, S001196): no name.last$" --as-of 2026-06-15
refuses "a representative without a district" 's/^    district: 11$//' \
  "^refresh_data: legislators-current.yaml: Edwards (NC, E000246): the current term has no district$" --as-of 2026-06-15
refuses "a senator without a party" '/M001243/,$ s/^    party: Republican$//' \
  "^refresh_data: legislators-current.yaml: McCormick (PA, M001243): the current term has no party$" --as-of 2026-06-15
refuses "House terms ending in no Congress" "s/end: '2027-01-03'/end: '2028-01-03'/" \
  "the current House terms end on 2028-01-03, which is not the end of a Congress" --as-of 2026-06-15
refuses "a date that is none" '' "^refresh_data: --as-of '2026-02-30': a date YYYY-MM-DD is expected$" --as-of 2026-02-30
refuses "no date known" '' "the date of the data is not known .*; give it with --as-of YYYY-MM-DD"

# The date without --as-of: from a SNAPSHOT note whose checksums the files
# match (an edited file no longer does), or from the HEAD commit of a git
# checkout.
edition_date() {
  rm -rf "$work/out" && mkdir "$work/out"
  python3 "$script" --out "$work/out" "$work/copy" 2>"$work/dated" && sed -n '2p' "$work/out/edition.csv" | tr -d '\r'
}
copy ''
{ echo "as-of 2025-03-04"; (cd "$work/copy" && sha256sum *.yaml | sed 's/^/sha256 /'); } >"$work/copy/SNAPSHOT"
[ "$(edition_date)" = "119,2025-03-04" ] || { fail "the SNAPSHOT note's date is not used:"; cat "$work/dated"; }
echo "# edited" >>"$work/copy/committees-current.yaml"
edition_date >/dev/null && fail "a SNAPSHOT note that no longer matches the files gave the date"
if command -v git >/dev/null 2>&1; then
  copy ''
  (cd "$work/copy" && git init -q && git add . &&
    GIT_COMMITTER_DATE=2026-07-01T23:30:00-04:00 git -c user.name=t -c user.email=t@example.com commit -qm snapshot) ||
    fail "cannot make a git checkout"
  [ "$(edition_date)" = "119,2026-07-01" ] || { fail "the date of the git HEAD commit is not used:"; cat "$work/dated"; }
fi

# A long committee name without a known shortening: written, reported, exit 2.
mkdir "$work/unknown" "$work/unknown-out"
cp "$fixture"/*.yaml "$work/unknown/"
sed 's/thomas_id: HSZS/thomas_id: HSZZ/' "$fixture/committees-current.yaml" >"$work/unknown/committees-current.yaml"
python3 "$script" --as-of 2026-06-15 --out "$work/unknown-out" "$work/unknown" 2>"$work/unknown-report"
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

# inkpost-refresh beside refresh_data.py: a wrong command line is told once,
# in getopt's words, with where to read more, exit 2; the first fault on
# the line is the one told, an unknown option before a missing directory.
usage_error() {  # EXPECTED_FIRST_LINE ARG...
  expected=$1
  shift
  python3 "$(dirname "$script")/inkpost-refresh" "$@" >"$work/usage-out" 2>"$work/usage-err"
  status=$?
  [ "$status" = 2 ] || fail "inkpost-refresh $*: exit $status, not 2"
  printf "%s\n" "inkpost-refresh: $expected" "Try 'inkpost-refresh --help' for more information." |
    cmp -s - "$work/usage-err" || { fail "inkpost-refresh $*: the usage error differs:"; cat "$work/usage-err"; }
  [ -s "$work/usage-out" ] && fail "inkpost-refresh $*: a usage error wrote to standard output"
}
usage_error "only one LEGISLATORS_DIR can be named (got 'a' and 'b')" a b
usage_error "unrecognized option '--bogus'" --bogus
usage_error "unrecognized option '--bogus'" --bogus "$fixture"
usage_error "invalid option -- 'x'" -x
usage_error "option '--as-of' requires an argument" "$fixture" --as-of
usage_error "option '--version' doesn't allow an argument" --version=1
usage_error "LEGISLATORS_DIR is missing"
usage_error "LEGISLATORS_DIR is empty" ""

# --version: the built copy says the version the build put in, the source
# tree's copy the project's; both the licence. --help names every option.
if [ -n "$version" ]; then
  for run in "$built_refresh --version" "$built_refresh -V" "$(dirname "$script")/inkpost-refresh --vers"; do
    out=$(python3 $run 2>&1)
    [ "$out" = "$(printf "%s\n" "inkpost-refresh $version" "License: MIT")" ] || fail "$run says: $out"
  done
fi
help=$(python3 "$(dirname "$script")/inkpost-refresh" --help) || fail "inkpost-refresh --help failed"
for word in "-h, --help" "-V, --version" "--as-of" "LEGISLATORS_DIR" "man inkpost-refresh"; do
  case $help in *"$word"*) ;; *) fail "inkpost-refresh --help does not name $word" ;; esac
done

exit $failed
