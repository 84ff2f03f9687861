#!/usr/bin/env python3
"""Validates a SARIF log against a JSON schema: validate_sarif.py SCHEMA LOG.
Exit status 0 valid, 1 invalid (each error on standard error), 2 no validator."""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("validate_sarif.py: python3-jsonschema is not installed", file=sys.stderr)
    sys.exit(2)

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
with open(sys.argv[2], encoding="utf-8") as f:
    log = json.load(f)
validator = jsonschema.Draft7Validator(schema, format_checker=jsonschema.FormatChecker())
errors = sorted(validator.iter_errors(log), key=lambda e: list(e.path))
for e in errors:
    print("/".join(str(p) for p in e.path) + ": " + e.message, file=sys.stderr)
sys.exit(1 if errors else 0)
