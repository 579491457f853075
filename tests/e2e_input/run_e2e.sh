#!/usr/bin/env bash
# Starts the program under a virtual X server and runs the window checks.
# run_e2e.sh <vrn> <rom folder> <python3>; the ROM folder can be replaced by
# VRN_ROMS. Exit 77 (skip) without ROMs unless VRN_REQUIRE_ROMS=1.
set -u
python=${3:-python3}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e_common/xvfb_session.sh"
# The program and the ROMs in a folder of their own: the program folder is
# where it looks for the ROMs and keeps C64.CFG.
vrnWorkFolder "$1" "$2"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$here/window_checks.sh" "$work/vrn" "$work/char.rom" "$python" "$here/screen_text.py"
