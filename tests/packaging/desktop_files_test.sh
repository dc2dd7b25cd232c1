#!/usr/bin/env bash
# The launcher and the AppStream metainfo as a desktop and a software centre
# read them. Usage: desktop_files_test.sh DESKTOP_FILE METAINFO_FILE
set -euo pipefail
desktop-file-validate "$1"
appstreamcli validate --no-net --pedantic "$2"
