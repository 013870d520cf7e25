#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's prefix: the cross-compiling emulator.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
"$(dirname "$0")/wine-prefix.sh"
exec wine "$@"
