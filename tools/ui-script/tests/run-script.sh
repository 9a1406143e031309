#!/usr/bin/env bash
# Runs a ui-script script on a new sample list in a home of its own and
# checks that it ends with exit status 0.
#   run-script.sh PROGRAM_DIR SCRIPT [relative]
# With "relative" the list is named by its file name alone, from its folder.
set -euo pipefail
program_dir=$1
script=$2
relative=${3:-}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home"/{config,data,tmp,machine}
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp VX_MACHINE_DIR=$home/machine
list=$("$program_dir/vxSampleList")
cd "$home"
if [ "$relative" = relative ]; then
    cd "$(dirname "$list")"
    list=$(basename "$list")
fi
"$program_dir/ui-script" "$list" "$script"
