#!/usr/bin/env bash
# Runs tests while another Firebird engine instance, with a lock folder of its
# own, holds the system's security database open, as the machine's Firebird
# service would:
#   scripts/test-beside-held-security-db.sh BUILD_DIR [CTEST_ARG...]
# Without CTEST_ARGs it runs the tests that start a Firebird server of their
# own. Those make a security database of their own and never open the
# system's one, so they pass beside it. Before the tests, a third engine
# instance tries the held database and must be refused: that shows the hold
# is real. Needs read access to the system's database (root or the firebird
# group). The holder attaches with a read-only transaction and changes no
# data.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
system_db=/var/lib/firebird/3.0/system/security3.fdb
server_tests='^(TwoUsersTest\.|MultiUserServer\.|SendListWithOthers\.|ListWorkersTest\.ASecondUserOnTheListRefusesTheUpdate)'
[ "$#" -gt 0 ] || set -- -R "$server_tests" -j 4

work=$(mktemp -d)
holder=
cleanup() {
  exec 7>&- 2>/dev/null || true
  [ -n "$holder" ] && wait "$holder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/holder-lock" "$work/probe-lock"

# The holder: embedded isql-fb reading its statements from a pipe that stays
# open until the tests have run.
mkfifo "$work/holder.in"
FIREBIRD_LOCK=$work/holder-lock isql-fb -q -user SYSDBA "$system_db" < "$work/holder.in" > "$work/holder.out" 2>&1 &
holder=$!
exec 7> "$work/holder.in"
echo "set transaction read only; select 'held' from rdb\$database;" >&7
for _ in $(seq 100); do grep -q held "$work/holder.out" 2>/dev/null && break; sleep 0.1; done
grep -q held "$work/holder.out" || { echo "the holder could not open $system_db:"; cat "$work/holder.out"; exit 1; }

probe=$(echo "select 1 from rdb\$database;" |
        FIREBIRD_LOCK=$work/probe-lock isql-fb -q -user SYSDBA "$system_db" 2>&1 || true)
case $probe in
  *"incompatible with current"*) echo "$system_db is held by an engine with another lock folder" ;;
  *) echo "the hold is not effective; an engine with another lock folder got: $probe"; exit 1 ;;
esac

cd "$build"
ctest --output-on-failure "$@"
