#!/usr/bin/env bash
# The locked-list dialog of the list opening, as a user meets it on the main
# window, against the service stand-in. The sample list was sent for
# support: its copy is at the service, the local list is locked and changed
# since. OK closes it still locked; Cancel withdraws the request and opens
# the list as it is, unlocked; Fetch puts the service's copy in its place
# and opens it unlocked.
#   locked-list.sh PROGRAM_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../demos/fresh-user.sh" "$1"
support=$home/service/spool/5/support
copy=$support/$(basename "${list%.zcl}").zcb

sql() { printf '%s\n' "$1" | isql-fb -q -ch WIN1252 "$list"; }
setkey() {
  sql "update or insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values ('$1', '$2') matching (KEY_NAME); commit;" >/dev/null
}
key() { sql "set heading off; select cast(KEY_VALUE as varchar(60)) from TBL_CONFIG where KEY_NAME = '$1';" | tr -d ' \n'; }

# Send List as the service gets it: the copy made, then the local list
# locked and changed.
send() {
  mkdir -p "$support"
  setkey List.Support.WhenSent sent-copy
  gbak -b "$list" stdout | bzip2 -1 > "$copy"
  setkey List.Support.Locked True
  setkey List.Support.WhenSent local
}

# Opens the list in the program and works the locked-list dialog with the
# given steps; ui-script closes the program at their end.
open_and() {
  { echo "answer Yes"; echo "wait PdgFetchList"; printf '%s\n' "$@"; } > locked.script
  "$program_dir/ui-script" "$list" locked.script > locked.out 2>&1 || { cat locked.out; return 1; }
}

# What the list and the service hold now: CHOICE LOCKED WHENSENT kept|gone.
check() {
  local locked when kept
  locked=$(key List.Support.Locked) when=$(key List.Support.WhenSent)
  if [ -f "$copy" ]; then kept=kept; else kept=gone; fi
  echo "$1: Locked=$locked WhenSent=$when service copy $kept"
  [ "$locked" = "$2" ] && [ "$when" = "$3" ] && [ "$kept" = "$4" ]
}

send
open_and "click btnOK"
check "OK" True local kept

open_and "answer Yes" "click btnCancel" "wait PfmMain" "menu actExit" "ends"
check "Cancel" False local gone
[ -n "$(key List.Support.WhenCancelled)" ]

send
open_and "click btnFetch" "wait PfmMain" "menu actExit" "ends"
check "Fetch" False sent-copy gone
[ -n "$(key List.Support.WhenFetched)" ]
for command in cancel_support pre_fetch_support post_fetch_support; do
  grep -q "^$command " "$home/service/commands.log"
done
echo "locked list: OK, Cancel and Fetch as expected"
