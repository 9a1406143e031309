#!/usr/bin/env bash
# The web addresses the main window opens, through a stand-in opener: an
# xdg-open first on PATH that records its arguments. Each command must hand
# its address to the opener as one argument (PostalOne! Website takes its
# address from Machine.Services.PostalOneURL); with no opener on PATH the
# user is told that none was found; an opener that ends with a failure (no
# browser, no program for the file) is told too, on the main window's roads
# and the Excel export's.
#   desktop-opener.sh PROGRAM_DIR
set -euo pipefail
program_dir=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home"/{config,data,tmp,machine,opener,no-opener,failing-opener}
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp VX_MACHINE_DIR=$home/machine

# The stand-in writes each call's arguments on a line, separated by "|".
cat > "$home/opener/xdg-open" <<STANDIN
#!/bin/sh
(IFS='|'; printf '%s\n' "\$*") >> "$home/opened.log"
STANDIN
chmod +x "$home/opener/xdg-open"

list=$("$program_dir/vxSampleList")
cd "$home"

# Each road: the menu command, then the address the opener must be given.
roads=(
  "actPostalOneWebsite|https://gateway.usps.com/"
  "actRemoteSupport|https://remote.vextorial.example/"
  "actKnowledgeBase|https://www.vextorial.example/kb"
  "set Machine.Services.PostalOneURL https://business.postal.example/a b?x=1&y=2;actPostalOneWebsite|https://business.postal.example/a b?x=1&y=2"
)
{
  echo "answer Yes"
  echo "wait PfmMain"
  for road in "${roads[@]}"; do
    steps=${road%%|*}
    case $steps in
      set*) echo "${steps%%;*}"; echo "menu ${steps#*;}" ;;
      *) echo "menu $steps" ;;
    esac
  done
} > opener.script
PATH="$home/opener:$PATH" "$program_dir/ui-script" "$list" opener.script > opener.out 2>&1 || { cat opener.out; exit 1; }

# Each opener runs on its own: wait until each has written its line.
touch opened.log
for _ in $(seq 100); do [ "$(wc -l < opened.log)" -ge ${#roads[@]} ] && break; sleep 0.1; done
# The openers run side by side, so their lines may come in any order.
failed=0
for road in "${roads[@]}"; do
  want=${road#*|}
  count=$(grep -cxF -- "$want" opened.log || true)
  printf '%-24s opener given "%s": %s time(s)\n' "${road%%|*}" "$want" "$count"
  [ "$count" = 1 ] || failed=1
done
[ "$(wc -l < opened.log)" = ${#roads[@]} ] || { echo "other calls:"; cat opened.log; failed=1; }
[ $failed = 0 ] || exit 1

# No opener on PATH: the user is told so, and the program goes on. The
# address set above is the machine's setting now.
printf '%s\n' "answer Yes" "wait PfmMain" "answer OK" "menu actPostalOneWebsite" "answer OK" "menu actRemoteSupport" \
  > no-opener.script
PATH="$home/no-opener" "$program_dir/ui-script" "$list" no-opener.script > no-opener.out 2>&1 || { cat no-opener.out; exit 1; }
grep '^box:' no-opener.out || true
grep -qF "Unable to open https://business.postal.example/a b?x=1&y=2: no desktop program to open it with was found." no-opener.out
grep -qF "Unable to open https://remote.vextorial.example/: no desktop program to open it with was found." no-opener.out

# An opener that starts and ends with xdg-open's "no program for it" (3):
# the user is told when it ends, for the address and for the workbook the
# export wrote.
cat > "$home/failing-opener/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$1" >> "$home/failed.log"
exit 3
STANDIN
chmod +x "$home/failing-opener/xdg-open"
printf '%s\n' "answer Yes" "wait PfmMain" "answer OK" "menu actPostalOneWebsite" "sleep 2000" "menu actExportList" \
  "wait PdgExport" "file $home/Export.xlsx" "answer OK" "click actExport" "closed PdgExport" "sleep 2000" \
  > failing-opener.script
PATH="$home/failing-opener:$PATH" "$program_dir/ui-script" "$list" failing-opener.script > failing-opener.out 2>&1 ||
  { cat failing-opener.out; exit 1; }
grep '^box:' failing-opener.out || true
grep -qF "Unable to open https://business.postal.example/a b?x=1&y=2: the desktop program could not open it." failing-opener.out
grep -qF "Unable to open $home/Export.xlsx: the desktop program could not open it." failing-opener.out
[ -s "$home/Export.xlsx" ]
grep -cxF "$home/Export.xlsx" failed.log
