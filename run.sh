#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora on its embedded database.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
exec build/bin/velmora "$@"
