#!/usr/bin/env bash
# Installs what is missing, builds Brelo with its tests and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
brelo_install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
if brelo_wants_desktops && [ ${#DESKTOP_PACKAGES[@]} -gt 0 ]; then
  brelo_install_packages "${DESKTOP_PACKAGES[@]}"
fi
brelo_build -DBRELO_BUILD_TESTS=ON -DBRELO_BUILD_BENCHMARKS=ON
cd "$BRELO_BUILD"
ctest --output-on-failure -j"$(nproc)" "$@"
# In CI the tests that find windows and open menus run again a few times: a
# test that fails one run in ten blocks a landing one time in ten.
# BRELO_REPEATS=0 leaves them out.
if [ "${CI:-}" = "true" ] && [ "${BRELO_REPEATS:-3}" != "0" ]; then
  ctest --output-on-failure -L windows --repeat until-fail:"${BRELO_REPEATS:-3}"
fi
