#!/usr/bin/env bash
# Makes the screenshots of README.md and docs/ again: the main window, the
# subscriber screen, the payment dialog, the Close Issue dialog and the
# Reports dialog, each a PNG in this folder. ui-script drives the program on
# a new list of make-sample-list (a weekly newspaper and shopper that takes
# payments and closes its issue) in a home of its own, on Qt's offscreen
# platform, so no display is needed; nothing of the user's own settings or
# lists is touched.
#   docs/screens/make-screens.sh [PROGRAM_DIR]     (default: build/bin)
# ui-script is taken from PROGRAM_DIR, or else from under build/. KEEP_HOME=1
# keeps the temporary home (the list, the logs, ui-script.out) for a look.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
program_dir=$(cd "${1:-$root/build/bin}" && pwd)
for file in Roriravidev make-sample-list; do
  [ -x "$program_dir/$file" ] || { echo "make-screens: no $file in $program_dir" >&2; exit 2; }
done

home=$(mktemp -d)
keep=${KEEP_HOME:-}
trap '[ -n "$keep" ] && echo "make-screens: kept $home" >&2 || rm -rf "$home"' EXIT
mkdir -p "$home"/{config,data,tmp,machine,program}

# ui-script finds the program's files beside itself: when it is not in the
# program folder, it runs from a folder of links to the program's files.
ui_script=$program_dir/ui-script
if [ ! -x "$ui_script" ]; then
  found=$(find "$root/build" -name ui-script -type f -perm -u+x 2>/dev/null | head -n 1)
  [ -n "$found" ] || { echo "make-screens: no ui-script in $program_dir or under $root/build" >&2; exit 2; }
  for entry in "$program_dir"/*; do ln -s "$entry" "$home/program/"; done
  cp "$found" "$home/program/ui-script"
  ui_script=$home/program/ui-script
fi

export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp \
       VX_MACHINE_DIR=$home/machine
unset DISPLAY WAYLAND_DISPLAY
# A modest screen keeps the pictures small.
cat > "$home/screen.json" <<'SCREEN'
{"screens":[{"name":"screens","x":0,"y":0,"width":1280,"height":900,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}
SCREEN
export QT_QPA_PLATFORM=offscreen:configfile=$home/screen.json

data="$XDG_DATA_HOME/My Roriravidev"
mkdir -p "$data"
list="$data/Weekly News.zcl"
"$program_dir/make-sample-list" "$list" 200 > /dev/null
out=$home/shots
mkdir -p "$out"
cat > "$home/screens.script" <<SCRIPT
answer Yes
wait PfmMain
shot $out/main-window.png
type teQuery JONES
key teQuery Enter
click actEdit
wait PdgEditAddress
shot $out/subscriber.png
click btnPayment
wait PdgAddPayment
type dbeCheck 1042
type dbeInitials KJ
shot $out/payment.png
click actCancel
closed PdgAddPayment
click actCancel
closed PdgEditAddress
menu actTaskCloseIssue
wait dgCloseIssue
shot $out/close-issue.png
click btnCancel
closed dgCloseIssue
menu actTaskPrintReports
wait PdgPrintReports
choose PageControl1 Current Reports
choose lb_reportnames Subscriber List
shot $out/reports.png
click bbtn_cancel
closed PdgPrintReports
menu actExit
ends
SCRIPT

cd "$home"
if ! "$ui_script" "$list" screens.script > ui-script.out 2>&1; then
  cat ui-script.out >&2
  echo "make-screens: ui-script failed" >&2
  exit 1
fi
for name in main-window subscriber payment close-issue reports; do
  cp "$out/$name.png" "$here/$name.png"
  echo "$here/$name.png"
done
