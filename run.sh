#!/usr/bin/env bash
# Installs what is missing, builds Brelo and starts it on the current desktop.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
brelo_install_packages "${BUILD_PACKAGES[@]}"
brelo_build -DBRELO_BUILD_TESTS=OFF -DBRELO_BUILD_BENCHMARKS=OFF
exec "$BRELO_BUILD/brelo"
