#!/usr/bin/env bash
# The support verbs get-backup-list and restore-auto-backup-as on a fresh
# user in the support run mode, against the service stand-in (see
# fresh-user.sh), with the readiness test list's backup kept at the service
# as site 1's automatic backup Weekly.zcb:
#   tools/ui-script/demos/service-verbs.sh build/bin
# Prints each verb's log, the service's command lines and the restored list.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/fresh-user.sh" "$1"
mkdir -p "$home/service/spool/1/backups"
cp "$program_dir/TestList.zcb" "$home/service/spool/1/backups/Weekly.zcb"
# The support run mode.
sed -i 's/^\[Software\\Vextorial\]$/[Software\\Vextorial]\nVextorialMode=sz:On/' "$home/config/Vextorial/user-hive.ini"
grep -q '^VextorialMode=sz:On' "$home/config/Vextorial/user-hive.ini" ||
  printf '\n[Software\\Vextorial]\nVextorialMode=sz:On\n' >> "$home/config/Vextorial/user-hive.ini"
# Kept after each run: without it the first run's end sets the run mode
# back to Off, where the second verb is refused.
printf '\n[SOFTWARE\\Vextorial\\Roriravidev]\nVextorial Mode Allowed=sz:True\n' >> "$home/config/Vextorial/user-hive.ini"

echo "== restore-auto-backup-as Weekly.zcb $data/Restored.zcl"
start_program restore-auto-backup-as Weekly.zcb "$data/Restored.zcl"
wait_for 240 '[ -f "$data/Restored.zcl" ] && grep -q "post_restore_backup" "$home/service/commands.log" 2>/dev/null'
sleep 3
end_program
cat "$data/Restored.log" 2>/dev/null || echo "(no Restored.log)"
ls -la "$data" | grep -i restored || echo "(no restored list)"

echo "== get-backup-list Weekly"
start_program get-backup-list Weekly
# The listing is saved under the argument's name in the current folder.
wait_for 120 '[ -s "$home/Weekly" ]'
sleep 3
end_program
cat "$home/Weekly.log" 2>/dev/null || echo "(no Weekly.log)"
echo "-- the listing"
cat "$home/Weekly" 2>/dev/null || echo "(no listing)"

echo "== the service's command lines"
cat "$home/service/commands.log"
