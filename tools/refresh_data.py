#!/usr/bin/env python3
"""Refresh data/members.csv and data/committees.csv from a checkout of the
congress-legislators data set (https://github.com/unitedstates/congress-legislators).

    tools/refresh_data.py [--out DIR] [--install-deps] LEGISLATORS_DIR

It reads legislators-current.yaml, legislators-district-offices.yaml,
committees-current.yaml and committee-membership-current.yaml from
LEGISLATORS_DIR and writes members.csv and committees.csv (into data/ of the
source tree unless --out is given) by the rules of data/README.md. Every value
it had to change is reported on stderr, one line each.

Exit status: 0 written; 1 an input is missing or malformed, or PyYAML is
missing (nothing written); 2 written, but some values are still longer than
their field, so inkpost-mkdb refuses them until they are shortened here (or
cut with inkpost-mkdb --cut).
"""

import argparse
import csv
import io
import os
import re
import subprocess
import sys

# The field capacities of the database records (src/database/records.h).
CAPACITY = {
    "first_name": 14, "middle_name": 14, "last_name": 14, "suffix": 13, "state": 2, "city": 20,
    "street": 80, "zip": 7, "phone_ext": 4, "fax_ext": 4, "dc_zip_ext": 4,
}
COMMITTEE_NAME_CAPACITY = 80

# Known shortenings of committee names longer than the field, by thomas_id.
SHORT_NAMES = {
    "HSZS": "House Select Committee on the Chinese Communist Party",
    "HSQJ": "House Select Subcommittee on January 6, 2021",
}

MEMBER_COLUMNS = ["first_name", "middle_name", "last_name", "suffix", "state", "city", "street", "zip", "job",
                  "party", "phone_ext", "fax_ext", "district", "dc_zip_ext", "married", "committees"]
COMMITTEE_COLUMNS = ["number", "tag", "name", "source_id"]
COMMITTEE_GROUPS = [("senate", "S"), ("house", "H"), ("joint", "J")]
PARTIES = {"Democrat": "D", "Republican": "R", "Independent": "I"}

INPUTS = ["legislators-current.yaml", "legislators-district-offices.yaml", "committees-current.yaml",
          "committee-membership-current.yaml"]


class InputError(Exception):
    """An input file that is missing or not in the data set's layout."""


def load_yaml():
    """The yaml module, or None with the way to install it told."""
    try:
        import yaml  # noqa: F401
        return yaml
    except ImportError:
        return None


def ensure_yaml(install_deps):
    yaml = load_yaml()
    if yaml is not None:
        return yaml
    if install_deps and hasattr(os, "geteuid") and os.geteuid() == 0:
        print("refresh_data: installing python3-yaml with apt-get", file=sys.stderr)
        if subprocess.call(["apt-get", "install", "-y", "python3-yaml"]) == 0:
            yaml = load_yaml()
            if yaml is not None:
                return yaml
    print("refresh_data: the Python module yaml (PyYAML) is missing.\n"
          "Install it with:  sudo apt-get install python3-yaml\n"
          "(or run this script as root with --install-deps to let it do so)", file=sys.stderr)
    return None


class Reporter:
    """One line on stderr per value that had to change or does not fit."""

    def __init__(self):
        self.too_long = 0

    def changed(self, who, text):
        print(f"refresh_data: {who}: {text}", file=sys.stderr)

    def overlong(self, who, text):
        self.too_long += 1
        print(f"refresh_data: {who}: {text}", file=sys.stderr)


def read_yaml(yaml, directory, name):
    path = os.path.join(directory, name)
    try:
        with open(path, encoding="utf-8") as f:
            return yaml.safe_load(f)
    except OSError as e:
        raise InputError(f"{path}: cannot read: {e.strerror}")
    except yaml.YAMLError as e:
        raise InputError(f"{path}: no valid YAML: {e}")


def text(value):
    return "" if value is None else str(value).strip()


def first_name(name):
    """The nickname rule: the nickname when the official name begins with it."""
    first = text(name.get("first"))
    nickname = text(name.get("nickname"))
    written = re.fullmatch(r"(.*\S)\s*\((.+)\)", first)
    if written:  # "Charles (Chuck)": the part in parentheses is the nickname
        first = written.group(1)
        nickname = nickname or written.group(2).strip()
    official = text(name.get("official_full"))
    if nickname and (official == nickname or official.startswith(nickname + " ")):
        return nickname
    return first


def street_of(office, who, report):
    """Building, street address and suite joined with ", "; inner ", " become blanks."""
    parts = []
    for key in ("building", "address", "suite"):
        part = text(office.get(key))
        if not part:
            continue
        if ", " in part:
            plain = part.replace(", ", " ")
            report.changed(who, f"street part {part!r} holds \", \"; written {plain!r}")
            part = plain
        parts.append(part)
    return ", ".join(parts)


def has_real_street(office):
    street = text(office.get("address"))
    return bool(street) and street.casefold() != text(office.get("city")).casefold()


def complete(office):
    return has_real_street(office) and bool(re.match(r"\d{5}", text(office.get("zip"))))


def district_office(offices, who, report):
    """The first office listed; when it lacks a real street or a ZIP, the next complete one."""
    if not offices:
        return {}
    chosen = offices[0]
    if not complete(chosen):
        better = next((o for o in offices[1:] if complete(o)), None)
        if better is not None:
            lack = "street" if not has_real_street(chosen) else "ZIP"
            report.changed(who, f"the first office ({text(chosen.get('city')) or 'no city'}) has no {lack}; "
                                f"the office in {text(better.get('city'))} is used")
            chosen = better
    return chosen


def last_digits(number, count=4):
    digits = re.sub(r"\D", "", text(number))
    return digits[-count:] if len(digits) >= count else ""


def dc_zip_ext(address):
    found = re.findall(r"\b\d{5}-(\d{4})\b", text(address))
    return found[-1] if found else ""


def fit_last_name(row, who, report):
    """A compound last name over the field gives its leading word to the middle name."""
    last = row["last_name"]
    if len(last) <= CAPACITY["last_name"] or " " not in last:
        return
    lead, rest = last.split(" ", 1)
    middle = (row["middle_name"] + " " + lead).strip()
    report.changed(who, f"last_name {last!r} is {len(last)} characters long, the field holds "
                        f"{CAPACITY['last_name']}; {lead!r} moved to the middle name ({middle!r})")
    row["middle_name"], row["last_name"] = middle, rest


def build_committees(raw, report):
    """The rows of committees.csv and the number of each thomas_id."""
    if not isinstance(raw, list):
        raise InputError("committees-current.yaml: a list of committees is expected")
    rows, numbers = [], {}
    for kind, tag in COMMITTEE_GROUPS:
        group = [c for c in raw if isinstance(c, dict) and text(c.get("type")) == kind]
        for c in sorted(group, key=lambda c: text(c.get("name")).lower()):
            tid, name = text(c.get("thomas_id")), text(c.get("name"))
            if not tid or not name:
                raise InputError(f"committees-current.yaml: a {kind} committee lacks thomas_id or name")
            if len(name) > COMMITTEE_NAME_CAPACITY:
                if tid in SHORT_NAMES:
                    report.changed(tid, f"committee name {name!r} is {len(name)} characters long, the field "
                                        f"holds {COMMITTEE_NAME_CAPACITY}; written {SHORT_NAMES[tid]!r}")
                    name = SHORT_NAMES[tid]
                else:
                    report.overlong(tid, f"committee name {name!r} is {len(name)} characters long, the field "
                                         f"holds {COMMITTEE_NAME_CAPACITY}, and no shortening is known; "
                                         f"add one to SHORT_NAMES in tools/refresh_data.py")
            numbers[tid] = len(rows)
            rows.append({"number": str(len(rows)), "tag": tag, "name": name, "source_id": tid})
    return rows, numbers


def memberships(raw, numbers):
    """Committee numbers by bioguide id; only the full committees count."""
    if not isinstance(raw, dict):
        raise InputError("committee-membership-current.yaml: a mapping of committee ids is expected")
    by_member = {}
    for tid, members in raw.items():
        if tid not in numbers:
            continue  # a subcommittee, or a committee no longer current
        for m in members or []:
            bioguide = text(m.get("bioguide")) if isinstance(m, dict) else ""
            if bioguide:
                by_member.setdefault(bioguide, set()).add(numbers[tid])
    return by_member


def build_members(legislators, offices_raw, committees_of, report):
    if not isinstance(legislators, list):
        raise InputError("legislators-current.yaml: a list of legislators is expected")
    offices_of = {}
    for entry in offices_raw or []:
        bioguide = text((entry.get("id") or {}).get("bioguide"))
        offices_of[bioguide] = [o for o in (entry.get("offices") or []) if isinstance(o, dict)]
    rows = []
    for person in legislators:
        bioguide = text((person.get("id") or {}).get("bioguide"))
        name = person.get("name") or {}
        terms = person.get("terms") or []
        if not bioguide or not terms:
            raise InputError(f"legislators-current.yaml: an entry lacks id.bioguide or terms ({bioguide or name})")
        term = terms[-1]
        job = "S" if text(term.get("type")) == "sen" else "H"
        state = text(term.get("state"))
        district = 0 if job == "S" else max(0, int(term.get("district") or 0))
        seat = f"{state}-{district}" if job == "H" else state
        who = f"{text(name.get('last'))} ({seat}, {bioguide})"
        party = text(term.get("party"))
        if party not in PARTIES:
            report.changed(who, f"party {party!r} is none of {', '.join(PARTIES)}; written {party[:1]!r}")
        office = district_office(offices_of.get(bioguide, []), who, report)
        zip_code = re.match(r"\d{5}", text(office.get("zip")))
        row = {
            "first_name": first_name(name),
            "middle_name": text(name.get("middle")),
            "last_name": text(name.get("last")),
            "suffix": text(name.get("suffix")),
            "state": state,
            "city": text(office.get("city")),
            "street": street_of(office, who, report) if office else "",
            "zip": zip_code.group(0) if zip_code else "",
            "job": job,
            "party": PARTIES.get(party, party[:1]),
            "phone_ext": last_digits(term.get("phone")),
            "fax_ext": last_digits(term.get("fax")),
            "district": str(district),
            "dc_zip_ext": dc_zip_ext(term.get("address")),
            "married": "",
            "committees": ";".join(str(n) for n in sorted(committees_of.get(bioguide, ()))),
        }
        sort_key = (state, job != "S", district, row["last_name"])  # the data's last name, before fitting
        fit_last_name(row, who, report)
        for column, capacity in CAPACITY.items():
            if len(row[column]) > capacity:
                report.overlong(who, f"{column} {row[column]!r} is {len(row[column])} characters long, "
                                     f"the field holds {capacity}")
        rows.append((sort_key, row))
    rows.sort(key=lambda keyed: keyed[0])
    return [row for _, row in rows]


def csv_text(columns, rows):
    out = io.StringIO()
    writer = csv.DictWriter(out, fieldnames=columns, lineterminator="\r\n", quoting=csv.QUOTE_MINIMAL)
    writer.writeheader()
    writer.writerows(rows)
    return out.getvalue()


def write_atomically(path, content):
    temp = path + ".tmp"
    with open(temp, "w", encoding="utf-8", newline="") as f:
        f.write(content)
    os.replace(temp, path)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Refresh the member and committee tables from a checkout of "
                                                 "the congress-legislators data set.")
    parser.add_argument("legislators", metavar="LEGISLATORS_DIR", help="the data set's checkout")
    parser.add_argument("--out", default=os.path.join(here, os.pardir, "data"),
                        help="where members.csv and committees.csv go (default: data/ of the source tree)")
    parser.add_argument("--install-deps", action="store_true",
                        help="when run as root, install python3-yaml with apt-get if it is missing")
    args = parser.parse_args(argv)

    yaml = ensure_yaml(args.install_deps)
    if yaml is None:
        return 1
    report = Reporter()
    try:
        missing = [n for n in INPUTS if not os.path.isfile(os.path.join(args.legislators, n))]
        if missing:
            raise InputError(f"{args.legislators}: missing {', '.join(missing)}; "
                             "LEGISLATORS must be a checkout of congress-legislators")
        legislators, offices, committees_raw, membership_raw = (
            read_yaml(yaml, args.legislators, n) for n in INPUTS)
        committees, numbers = build_committees(committees_raw, report)
        members = build_members(legislators, offices, memberships(membership_raw, numbers), report)
    except InputError as e:
        print(f"refresh_data: {e}", file=sys.stderr)
        return 1
    except (AttributeError, TypeError, ValueError) as e:
        print(f"refresh_data: the input is not in the data set's layout: {e}", file=sys.stderr)
        return 1
    try:
        write_atomically(os.path.join(args.out, "committees.csv"), csv_text(COMMITTEE_COLUMNS, committees))
        write_atomically(os.path.join(args.out, "members.csv"), csv_text(MEMBER_COLUMNS, members))
    except OSError as e:
        print(f"refresh_data: cannot write into {args.out}: {e.strerror}", file=sys.stderr)
        return 1
    print(f"refresh_data: {len(members)} members and {len(committees)} committees written into "
          f"{os.path.normpath(args.out)}", file=sys.stderr)
    return 2 if report.too_long else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
