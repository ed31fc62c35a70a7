#!/usr/bin/env bash
# Runs the toolkit's reader fuzz targets at the same time for SECONDS seconds
# (scripts/fuzz.sh builds, seeds and reports).
# Usage: toolkit/fuzz/run.sh SECONDS
set -uo pipefail
seconds=${1:?usage: toolkit/fuzz/run.sh SECONDS}
exec bash "$(dirname "$0")/../../scripts/fuzz.sh" "$seconds" user_bank list instrument wave map_ini compiled_bank
