#!/usr/bin/env bash
# "Roriravidev -VXRT" on a fresh user, as a new installation runs it, with the
# service stand-in as the maker's service:
#   tools/ui-script/demos/readiness.sh build/bin
# A first run on the sample list (ui-script) points the user's settings at the
# stand-in; the second starts "Roriravidev -VXRT" (offscreen) and, once the
# test bed has offered its results to the service, ends it as the session's
# end would. Prints the test bed's test.log, what the service got and the
# user's recorded User.AllTestsOK.
set -euo pipefail
program_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
stand_in=$here/../../service-stand-in/service-stand-in
home=$(mktemp -d)
keep=${KEEP_HOME:-}
trap '"$stand_in" stop "$home/service" >/dev/null 2>&1 || true; [ -n "$keep" ] || rm -rf "$home"' EXIT
mkdir -p "$home"/{config,data,tmp,machine}
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp VX_MACHINE_DIR=$home/machine
"$stand_in" start "$home/service" >/dev/null
list=$("$program_dir/vxSampleList")
cd "$home"
cat > setup.script <<SETUP
answer Yes
wait PfmMain
set User.SecureComm.Host 127.0.0.1
set User.SecureComm.Port $(cat "$home/service/port")
set User.SecureComm.User $(id -un)
set User.SecureComm.Key 1
set Machine.Services.SecureComm.KnownHosts $home/service/known_hosts
set Machine.Services.SecureComm.KeyFile $home/service/client_key
set User.SiteID 5
set User.Secret readiness
menu actExit
ends
SETUP
"$program_dir/ui-script" "$list" setup.script >/dev/null
# Qt's offscreen screen as large as a desktop (its default is below the
# program's minimum), as ui-script makes it.
cat > screen.json <<'SCREEN'
{"screens":[{"name":"readiness","x":0,"y":0,"width":1280,"height":960,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}
SCREEN
export QT_QPA_PLATFORM=offscreen:configfile=$home/screen.json
data=$(dirname "$list")
"$program_dir/Roriravidev" -VXRT > roriravidev.out 2>&1 &
pid=$!
# The bed writes test.log, then offers it to the service.
for _ in $(seq ${READINESS_POLLS:-600}); do
  [ -f "$data/test.log" ] && [ -f "$home/service/spool/5/support/test.log" ] && break
  [ -d /proc/$pid ] && ! grep -q '^State:.*Z' /proc/$pid/status || break
  sleep 0.5
done
sleep 2
kill -TERM $pid 2>/dev/null || true
for _ in $(seq 40); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
kill -KILL $pid 2>/dev/null || true
wait $pid || true
echo "== test.log"
cat "$data/test.log" || true
echo "== sent to the service"
(cd "$home/service" && find spool -type f | sort)
echo "== the user's settings"
grep -ri "AllTestsOK" "$home/config" || echo "(User.AllTestsOK not stored)"
