#!/bin/bash
# Sourced first by a desktop test that needs a session bus for itself alone:
# runs the test again under dbus-run-session, which ends the bus with it.
if [ -z "${BRELO_TEST_PRIVATE_BUS:-}" ]; then
  BRELO_TEST_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
