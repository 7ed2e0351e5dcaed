#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program under Wine in the Wine prefix
# PREFIX (made on first use), quietly. The cross build's tests run through it.
#
# Wine's server and its own background programs outlive the program that started them and keep
# its standard output open, so a caller that reads to the end (ctest) would wait for ever. They
# are started here first, with their output sent away, and the server stays 30 s after its last
# program so that the next test finds it ready (stop it earlier with `wineserver -k`).
set -euo pipefail
# Without Wine's .NET and HTML engines, which nothing here uses and a new prefix would ask for.
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
shift
# Exit code 0: a new server started (2: one was running already).
if wineserver -p30 >/dev/null 2>&1 </dev/null; then
    wineboot >/dev/null 2>&1 </dev/null
fi
exec wine "$@"
