# Sourced by the refresh tests: exit 77 (skipped) when python3 or its yaml
# module is missing.
if ! command -v python3 >/dev/null 2>&1; then
  echo "SKIPPED: python3 is not installed"
  exit 77
fi
if ! python3 -c 'import yaml' >/dev/null 2>&1; then
  echo "SKIPPED: the Python module yaml is missing (apt-get install python3-yaml)"
  exit 77
fi
