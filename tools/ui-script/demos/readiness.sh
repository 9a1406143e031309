#!/usr/bin/env bash
# "Roriravidev -VXRT" on a fresh user, as a new installation runs it, with the
# service stand-in as the maker's service (see fresh-user.sh):
#   tools/ui-script/demos/readiness.sh build/bin
# Once the test bed has offered its results to the service the program is
# ended as the session's end would end it. Prints the test bed's test.log,
# what the service got and the user's recorded User.AllTestsOK.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/fresh-user.sh" "$1"
start_program -VXRT
# The bed writes test.log, then offers it to the service.
wait_for "${READINESS_POLLS:-600}" '[ -f "$data/test.log" ] && [ -f "$home/service/spool/5/support/test.log" ]'
sleep 2
end_program
echo "== test.log"
cat "$data/test.log" || true
echo "== counted"
echo "$(grep -c '^Passed$' "$data/test.log" 2>/dev/null || echo 0) of 10 tests passed"
echo "== sent to the service"
(cd "$home/service" && find spool -type f | sort)
echo "== the user's settings"
grep -ri "AllTestsOK" "$home/config" || echo "(User.AllTestsOK not stored)"
