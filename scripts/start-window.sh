#!/usr/bin/env bash
# Starts the window program given, as scripts/run.sh does: the default texts are written with
# a decimal comma, so unless a numeric locale is set (LC_ALL or LC_NUMERIC) the window reads
# its fields with a German one, whose texts it then shows and reads alike. Qt knows the
# locale's separator without system locale files. The locale is given to the program alone:
# set in this shell, it would make bash warn where the system has no such locale.
# Usage: scripts/start-window.sh PROGRAM [ARGUMENT...]
set -euo pipefail
[ -n "${LC_ALL:-}${LC_NUMERIC:-}" ] || exec env LC_NUMERIC=de_DE.UTF-8 "$@"
exec "$@"
