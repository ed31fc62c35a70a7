#!/usr/bin/env bash
# Runs one test program and passes only when it exited with 0 after GoogleTest printed
# its summary of passed tests with no failure and no skip. A program that crashes after
# its summary (a DLL unloading badly, a sanitizer's leak report at exit) fails, and so
# does one that silently did not run (a Wine without its 32-bit part exits 0 and prints
# nothing). The output goes through unchanged and is kept in LOG.
# Usage: run-test.sh LOG COMMAND [ARGUMENT...]
set -u
log=$1
shift
mkdir -p "$(dirname "$log")"
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "run-test.sh: the test program exited with status $status"
  exit 1
fi
if ! grep -Eq '\[  PASSED  \] [0-9]+ test' "$log"; then
  echo "run-test.sh: no GoogleTest summary of passed tests"
  exit 1
fi
if grep -Eq '\[  FAILED  \]|\[  SKIPPED \]|0 tests from 0 test suites ran' "$log"; then
  echo "run-test.sh: a test failed or was skipped"
  exit 1
fi
