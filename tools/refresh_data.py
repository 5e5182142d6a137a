#!/usr/bin/env python3
"""Refresh data/members.csv, data/committees.csv and data/edition.csv from a
checkout of the congress-legislators data set
(https://github.com/unitedstates/congress-legislators).

    tools/refresh_data.py [--out DIR] [--as-of YYYY-MM-DD] [--install-deps] LEGISLATORS_DIR

It reads legislators-current.yaml, legislators-district-offices.yaml,
committees-current.yaml and committee-membership-current.yaml from
LEGISLATORS_DIR and writes members.csv, committees.csv and edition.csv (into
data/ of the source tree unless --out is given) by the rules of
data/README.md. Every value it had to change or leave out, and every address
it had to choose, is reported on stderr, one line each.

The date the data is as of: --as-of; else the date of a SNAPSHOT note whose
checksums the four files match (the one in LEGISLATORS_DIR, or the one of the
snapshot in data/congress-legislators/, installed as
share/inkpost/congress-legislators/SNAPSHOT); else the date of the HEAD commit when
LEGISLATORS_DIR is the top of a git checkout. Without any of them the refresh
stops and asks for --as-of.

Exit status: 0 written; 1 an input is missing or malformed, a member lacks a
value the tables need, the date is not known, or PyYAML is missing (nothing
written); 2 written, but some values are still longer than their field, so
inkpost-mkdb refuses them until they are shortened here (or cut with
inkpost-mkdb --cut).
"""

import argparse
import csv
import datetime
import hashlib
import io
import os
import re
import subprocess
import sys
import tempfile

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
                  "party", "phone_ext", "fax_ext", "district", "dc_zip_ext", "married", "committees",
                  "full_last_name", "full_middle_name", "other_first_name", "dc_office", "mail_state", "zip_ext"]
COMMITTEE_COLUMNS = ["number", "tag", "name", "source_id"]
COMMITTEE_GROUPS = [("senate", "S"), ("house", "H"), ("joint", "J")]
EDITION_COLUMNS = ["congress", "as_of"]
PARTIES = {"Democrat": "D", "Republican": "R", "Independent": "I"}

# The Washington exchanges a member's numbers are printed on: telephone and
# fax prefix of each chamber (the program prints these before the last four).
EXCHANGES = {"S": {"phone": "202-224", "fax": "202-228"}, "H": {"phone": "202-225", "fax": "202-225"}}
# Where Washington mail reaches a member whose office the data does not know.
CHAMBER = {"S": ("United States Senate", "20510"), "H": ("U.S. House of Representatives", "20515")}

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
            # The C parser where PyYAML has it: the same values, some times faster.
            return yaml.load(f, Loader=getattr(yaml, "CSafeLoader", yaml.SafeLoader))
    except OSError as e:
        raise InputError(f"{path}: cannot read: {e.strerror}")
    except yaml.YAMLError as e:
        raise InputError(f"{path}: no valid YAML: {e}")


def text(value):
    return "" if value is None else str(value).strip()


def split_first(name):
    """The data's first name and nickname; "Charles (Chuck)" is read as both."""
    first = text(name.get("first"))
    nickname = text(name.get("nickname"))
    written = re.fullmatch(r"(.*\S)\s*\((.+)\)", first)
    if written:  # "Charles (Chuck)": the part in parentheses is the nickname
        first = written.group(1)
        nickname = nickname or written.group(2).strip()
    return first, nickname


def first_name(name):
    """The nickname rule: the nickname when the official name begins with it."""
    first, nickname = split_first(name)
    official = text(name.get("official_full"))
    if nickname and (official == nickname or official.startswith(nickname + " ")):
        return nickname
    return first


def other_first_name(name, first):
    """The other first name the member is known by, beside the record's.

    The data's first name where the record keeps the nickname, the nickname
    where it keeps the first name, else the official name's first word when
    that is not the record's ("Dave" McCormick, officially "David")."""
    data_first, nickname = split_first(name)
    if first != data_first:
        return data_first
    if nickname and nickname != first:
        return nickname
    official = text(name.get("official_full"))
    if not official or official == first or official.startswith(first + " "):
        return ""
    return official.split()[0]


def official_surname(name):
    """The surname as the official name writes it: the data's last name, or
    the longest leading part of it that ends the official name ("Pablo José
    Hernández" for the last name "Hernández Rivera")."""
    last = text(name.get("last"))
    words = text(name.get("official_full")).split()
    suffix = text(name.get("suffix"))
    if suffix and words and words[-1] == suffix:
        words = words[:-1]
    parts = last.split()
    if not words or words[-len(parts):] == parts:
        return last
    for count in range(len(parts) - 1, 0, -1):
        if words[-count:] == parts[:count]:
            return " ".join(parts[:count])
    return last


def street_parts(office):
    return [part for part in (text(office.get(key)) for key in ("building", "address", "suite")) if part]


def street_of(office, who, report):
    """Building, street address and suite joined with ", ". The record holds
    up to three parts; where the parts' own ", " would make more, they become
    blanks."""
    parts = street_parts(office)
    if sum(part.count(", ") + 1 for part in parts) <= 3:
        return ", ".join(parts)
    written = []
    for part in parts:
        if ", " in part:
            plain = part.replace(", ", " ")
            report.changed(who, f"street part {part!r} holds \", \"; written {plain!r}")
            part = plain
        written.append(part)
    return ", ".join(written)


def has_real_street(office):
    street = text(office.get("address"))
    return bool(street) and street.casefold() != text(office.get("city")).casefold()


def home_zip(office):
    return re.fullmatch(r"(\d{5})(?:-(\d{4}))?", text(office.get("zip")))


def lack_of(office):
    """What keeps an office from making a mailable block, or None."""
    if not has_real_street(office):
        return "street"
    if not text(office.get("city")):
        return "city"
    if not home_zip(office):
        return "ZIP"
    return None


def district_office(offices, who, report):
    """The first office listed that has a street, a city and a ZIP, or None."""
    for index, office in enumerate(offices):
        if lack_of(office) is None:
            if index:
                first = offices[0]
                report.changed(who, f"the first office ({text(first.get('city')) or 'no city'}) has no "
                                    f"{lack_of(first)}; the office in {text(office.get('city'))} is used")
            return office
    return None


def washington_number(term, kind, job, who, report):
    """The last four digits of a Washington number on its chamber's exchange;
    one on another exchange is reported and left out, as the program would
    print it on the wrong one."""
    number = text(term.get(kind))
    if not number:
        return ""
    exchange = EXCHANGES[job][kind]
    digits = re.sub(r"\D", "", number)
    if len(digits) != 10 or digits[:6] != exchange.replace("-", ""):
        label = "telephone" if kind == "phone" else "fax"
        report.changed(who, f"{label} {number!r} is not on the {'Senate' if job == 'S' else 'House'} "
                            f"{label} exchange {exchange}; left out")
        return ""
    return digits[-4:]


def washington_office(term, who, report):
    """The Washington office line, room and building, and the office's ZIP
    and ZIP+4 extension from the address (which ends "Washington DC 20515-1007")."""
    office = text(term.get("office"))
    address = text(term.get("address"))
    found = re.search(r"[;,]?\s*Washington,?\s+DC\s+(\d{5})(?:-(\d{4}))?\s*$", address)
    line = address[:found.start()].strip() if found else ""
    if office and line and office != line and office.casefold() == line.casefold():
        report.changed(who, f"office {office!r} is written {line!r} in the address; the address's spelling is used")
        office = line
    return office or line, (found.group(1) if found else ""), (found.group(2) or "" if found else "")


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


def member_label(index, person):
    """How a report names a member: last name, seat and bioguide id."""
    name = person.get("name") if isinstance(person.get("name"), dict) else {}
    terms = person.get("terms") if isinstance(person.get("terms"), list) else []
    term = terms[-1] if terms and isinstance(terms[-1], dict) else {}
    ids = person.get("id") if isinstance(person.get("id"), dict) else {}
    state = text(term.get("state")) or "no state"
    seat = f"{state}-{max(0, int(term.get('district') or 0))}" if text(term.get("type")) == "rep" and \
        re.fullmatch(r"-?\d+", text(term.get("district"))) else state
    last = text(name.get("last")) or f"member {index + 1}"
    return f"{last} ({seat}, {text(ids.get('bioguide')) or 'no bioguide id'})"


def missing_values(person):
    """What a member's entry lacks that its row cannot be made without."""
    name = person.get("name") if isinstance(person.get("name"), dict) else {}
    ids = person.get("id") if isinstance(person.get("id"), dict) else {}
    terms = person.get("terms") if isinstance(person.get("terms"), list) else []
    lacks = [f"no {field}" for field, value in (("id.bioguide", ids.get("bioguide")), ("name.first", name.get("first")),
                                                ("name.last", name.get("last"))) if not text(value)]
    if not terms or not isinstance(terms[-1], dict):
        return lacks + ["no terms"]
    term = terms[-1]
    kind = text(term.get("type"))
    if kind not in ("sen", "rep"):
        lacks.append(f"the current term's type is {kind!r}, not sen or rep" if kind else "the current term has no type")
    for field in ("state", "party", "end"):
        if not text(term.get(field)):
            lacks.append(f"the current term has no {field}")
    if kind == "rep" and not re.fullmatch(r"-?\d+", text(term.get("district"))):
        lacks.append("the current term has no district")
    return lacks


def build_members(legislators, offices_raw, committees_of, report):
    if not isinstance(legislators, list):
        raise InputError("legislators-current.yaml: a list of legislators is expected")
    offices_of = {}
    for entry in offices_raw or []:
        if not isinstance(entry, dict):
            raise InputError("legislators-district-offices.yaml: an entry is not a mapping")
        bioguide = text((entry.get("id") or {}).get("bioguide"))
        offices_of[bioguide] = [o for o in (entry.get("offices") or []) if isinstance(o, dict)]
    lacking = []
    for index, person in enumerate(legislators):
        if not isinstance(person, dict):
            lacking.append(f"legislators-current.yaml: member {index + 1} is not a mapping")
            continue
        lacking += [f"legislators-current.yaml: {member_label(index, person)}: {lack}"
                    for lack in missing_values(person)]
    if lacking:
        raise InputError("\n".join(lacking))
    rows = []
    for index, person in enumerate(legislators):
        bioguide = text(person["id"]["bioguide"])
        name = person["name"]
        term = person["terms"][-1]
        who = member_label(index, person)
        job = "S" if text(term.get("type")) == "sen" else "H"
        state = text(term.get("state"))
        district = 0 if job == "S" else max(0, int(term.get("district") or 0))
        party = text(term.get("party"))
        if party not in PARTIES:
            report.changed(who, f"party {party!r} is none of {', '.join(PARTIES)}; written {party[:1]!r}")
        dc_office, dc_zip, dc_ext = washington_office(term, who, report)
        office = district_office(offices_of.get(bioguide, []), who, report)
        if office is not None:
            zip_code = home_zip(office)
            city, street = text(office.get("city")), street_of(office, who, report)
            zip5, zip_ext = zip_code.group(1), zip_code.group(2) or ""
            mail_state = text(office.get("state")) or state
        elif dc_office:
            city, street, zip5, zip_ext, mail_state = "Washington", dc_office, dc_zip or CHAMBER[job][1], dc_ext, "DC"
            report.changed(who, f"no district office has a street, a city and a ZIP; the Washington office is the "
                                f"address: {street}, {city}, DC {zip5}{'-' + zip_ext if zip_ext else ''}")
        else:
            (street, zip5), city, zip_ext, mail_state = CHAMBER[job], "Washington", "", "DC"
            report.changed(who, f"no district office has a street, a city and a ZIP, and the data has no Washington "
                                f"office; the address is the chamber's: {street}, {city}, DC {zip5}")
        first = first_name(name)
        row = {
            "first_name": first,
            "middle_name": text(name.get("middle")),
            "last_name": text(name.get("last")),
            "suffix": text(name.get("suffix")),
            "state": state,
            "city": city,
            "street": street,
            "zip": zip5,
            "job": job,
            "party": PARTIES.get(party, party[:1]),
            "phone_ext": washington_number(term, "phone", job, who, report),
            "fax_ext": washington_number(term, "fax", job, who, report),
            "district": str(district),
            "dc_zip_ext": dc_ext,
            "married": "",
            "committees": ";".join(str(n) for n in sorted(committees_of.get(bioguide, ()))),
            "other_first_name": other_first_name(name, first),
            "dc_office": dc_office,
            "mail_state": mail_state if mail_state != state else "",
            "zip_ext": zip_ext,
        }
        sort_key = (state, job != "S", district, row["last_name"])  # the data's last name, before fitting
        fit_last_name(row, who, report)
        surname = official_surname(name)
        row["full_last_name"] = surname if surname != row["last_name"] else ""
        row["full_middle_name"] = text(name.get("middle")) if row["full_last_name"] else ""
        if surname != text(name.get("last")):
            report.changed(who, f"the official name {text(name.get('official_full'))!r} writes the surname "
                                f"{surname!r}; that is the full last name")
        for column, capacity in CAPACITY.items():
            if len(row[column]) > capacity:
                report.overlong(who, f"{column} {row[column]!r} is {len(row[column])} characters long, "
                                     f"the field holds {capacity}")
        rows.append((sort_key, row))
    rows.sort(key=lambda keyed: keyed[0])
    return [row for _, row in rows]


def congress_of(legislators):
    """The Congress the current House terms belong to: Congress N ends on
    January 3 of the year 1789 + 2N."""
    ends = {}
    for person in legislators:
        term = person["terms"][-1]
        if text(term.get("type")) == "rep":
            end = text(term.get("end"))
            ends[end] = ends.get(end, 0) + 1
    if not ends:
        raise InputError("legislators-current.yaml: no current House term, so the Congress is not known")
    end = max(ends, key=lambda e: (ends[e], e))
    year = re.fullmatch(r"(\d{4})-01-03", end)
    if not year or int(year.group(1)) % 2 == 0 or int(year.group(1)) < 1791:
        raise InputError(f"legislators-current.yaml: the current House terms end on {end}, "
                         "which is not the end of a Congress (January 3 of an odd year)")
    return (int(year.group(1)) - 1789) // 2


def valid_date(value):
    try:
        return datetime.date.fromisoformat(value).isoformat() == value
    except ValueError:
        return False


def file_sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def snapshot_date(note, directory):
    """The date of a SNAPSHOT note when the directory's four files are the ones it lists."""
    try:
        with open(note, encoding="utf-8") as f:
            lines = [line.split() for line in f if line.strip() and not line.startswith("#")]
    except OSError:
        return None
    date = next((words[1] for words in lines if len(words) == 2 and words[0] == "as-of"), None)
    sums = {words[2]: words[1] for words in lines if len(words) == 3 and words[0] == "sha256"}
    if not date or not valid_date(date) or sorted(sums) != sorted(INPUTS):
        return None
    try:
        if all(file_sha256(os.path.join(directory, n)) == sums[n] for n in INPUTS):
            return date
    except OSError:
        return None
    return None


def git_head_date(directory):
    """The commit date of HEAD when the directory is the top of a git checkout."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
    try:
        top = subprocess.run(["git", "-C", directory, "rev-parse", "--show-toplevel"], env=env,
                             capture_output=True, text=True, check=False)
        if top.returncode != 0 or os.path.realpath(top.stdout.strip()) != os.path.realpath(directory):
            return None
        log = subprocess.run(["git", "-C", directory, "log", "-1", "--format=%cI", "HEAD"], env=env,
                             capture_output=True, text=True, check=False)
    except OSError:
        return None
    date = log.stdout.strip()[:10]
    return date if log.returncode == 0 and valid_date(date) else None


def as_of(directory, given, here):
    """The date the data is as of, and where it was taken from."""
    if given is not None:
        if not valid_date(given):
            raise InputError(f"--as-of {given!r}: a date YYYY-MM-DD is expected")
        return given, "--as-of"
    # The note in the directory, or that of the bundled snapshot: in the source
    # tree, or installed beside this script.
    for note in (os.path.join(directory, "SNAPSHOT"),
                 os.path.join(here, os.pardir, "data", "congress-legislators", "SNAPSHOT"),
                 os.path.join(here, "congress-legislators", "SNAPSHOT")):
        date = snapshot_date(note, directory)
        if date:
            return date, "the SNAPSHOT note of these files"
    date = git_head_date(directory)
    if date:
        return date, "the checkout's HEAD commit"
    raise InputError(f"{directory}: the date of the data is not known (it is no git checkout, and no SNAPSHOT note "
                     "lists its files); give it with --as-of YYYY-MM-DD")


def csv_text(columns, rows):
    out = io.StringIO()
    writer = csv.DictWriter(out, fieldnames=columns, lineterminator="\r\n", quoting=csv.QUOTE_MINIMAL)
    writer.writeheader()
    writer.writerows(rows)
    return out.getvalue()


def write_all(directory, contents):
    """Every file written beside its final name first (exclusive, 0600),
    then all put in place, so a failure leaves the old tables whole."""
    mask = os.umask(0)
    os.umask(mask)
    temps = []
    try:
        for name, content in contents:
            handle, temp = tempfile.mkstemp(prefix=f".{name}.", dir=directory)
            temps.append((temp, name))
            with os.fdopen(handle, "w", encoding="utf-8", newline="") as f:
                f.write(content)
            os.chmod(temp, 0o666 & ~mask)
        for temp, name in temps:
            os.replace(temp, os.path.join(directory, name))
    finally:
        for temp, _ in temps:
            if os.path.exists(temp):
                os.unlink(temp)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Refresh the member, committee and edition tables from a "
                                                 "checkout of the congress-legislators data set.")
    parser.add_argument("legislators", metavar="LEGISLATORS_DIR", help="the data set's checkout")
    parser.add_argument("--out", default=os.path.join(here, os.pardir, "data"),
                        help="where members.csv, committees.csv and edition.csv go "
                             "(default: data/ of the source tree)")
    parser.add_argument("--as-of", metavar="YYYY-MM-DD",
                        help="the date the data is as of (default: from the checkout, see data/README.md)")
    parser.add_argument("--no-summary", action="store_true",
                        help="leave out the closing line that says what was written where (for a caller that "
                             "writes into a directory of its own and says where the result went)")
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
                             "the directory must be a checkout of the congress-legislators data set")
        date, date_source = as_of(args.legislators, args.as_of, here)
        legislators, offices, committees_raw, membership_raw = (
            read_yaml(yaml, args.legislators, n) for n in INPUTS)
        committees, numbers = build_committees(committees_raw, report)
        members = build_members(legislators, offices, memberships(membership_raw, numbers), report)
        congress = congress_of(legislators)
    except InputError as e:
        for line in str(e).splitlines():
            print(f"refresh_data: {line}", file=sys.stderr)
        print("refresh_data: nothing written", file=sys.stderr)
        return 1
    except (AttributeError, TypeError, ValueError) as e:
        print(f"refresh_data: the input is not in the data set's layout: {e}; nothing written", file=sys.stderr)
        return 1
    edition = [{"congress": str(congress), "as_of": date}]
    try:
        write_all(args.out, [("committees.csv", csv_text(COMMITTEE_COLUMNS, committees)),
                             ("members.csv", csv_text(MEMBER_COLUMNS, members)),
                             ("edition.csv", csv_text(EDITION_COLUMNS, edition))])
    except OSError as e:
        print(f"refresh_data: cannot write into {args.out}: {e.strerror}; nothing written", file=sys.stderr)
        return 1
    if not args.no_summary:
        print(f"refresh_data: {len(members)} members and {len(committees)} committees of the {ordinal(congress)} "
              f"Congress as of {date} ({date_source}) written into {os.path.normpath(args.out)}", file=sys.stderr)
    return 2 if report.too_long else 0


def ordinal(number):
    suffix = "th" if number % 100 in (11, 12, 13) else {1: "st", 2: "nd", 3: "rd"}.get(number % 10, "th")
    return f"{number}{suffix}"


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
