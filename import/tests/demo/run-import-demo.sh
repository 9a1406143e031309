#!/usr/bin/env bash
# File > Import List from QPv2 as a new user meets it: a home of its own with
# the folder make-qpv2-folder writes at ~/QPV2, the program started on a new
# sample list, Choose All, Import, the results, and the imported list opened.
#   run-import-demo.sh PROGRAM_DIR [SHOT_FOLDER]
set -euo pipefail
program_dir=$1
shots=${2:-}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home"/{config,data,tmp,machine}
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp VX_MACHINE_DIR=$home/machine
# The import is a command of the support run mode (as File > New List is).
mkdir -p "$home/config/Vextorial"
printf '[Software\\Vextorial]\nVextorialMode=sz:On\n\n[SOFTWARE\\Vextorial\\Roriravidev]\nVextorial Mode Allowed=sz:True\n' \
    > "$home/config/Vextorial/user-hive.ini"
"$program_dir/make-qpv2-folder" "$home/QPV2"
list=$("$program_dir/vxSampleList")
data=$(dirname "$list")
shot() { [ -n "$shots" ] && echo "shot $shots/$1" || true; }
cat > "$home/import.script" <<SCRIPT
answer Yes
wait PfmMain
menu actImportQP2
wait PdgImportQP2cnv
print GroupBox1
click actCheckAll
expect bbtn_checkuncheckall Choose &None
$(shot import-dialog.png)
click actImport
wait PdgTextResults
print PdgTextResults/Memo1
$(shot import-results.png)
click actClose
SCRIPT
# The imported list, opened as the program's command line opens a list.
cat > "$home/open.script" <<SCRIPT
answer Yes
wait PfmMain
print StatusPanel2
print StatusPanel3
$(shot imported-list.png)
SCRIPT
cd "$home"
"$program_dir/ui-script" "$list" "$home/import.script"
test -f "$data/Daily Herald.zcl" && test -f "$data/Weekly Shopper.zcl" && test -f "$data/Daily Herald_cnv.log"
"$program_dir/ui-script" "$data/Daily Herald.zcl" "$home/open.script"
