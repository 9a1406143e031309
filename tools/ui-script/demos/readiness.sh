#!/usr/bin/env bash
# "Roriravidev -VXRT" on a fresh user, as a new installation runs it, with the
# service stand-in as the maker's service:
#   tools/ui-script/demos/readiness.sh build/bin
# A first run on the sample list points the user's settings at the stand-in;
# the second starts the program with -VXRT and follows the test bed
# (readiness.script). Prints the test bed's test.log and what the service got.
set -euo pipefail
program_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
stand_in=$here/../../service-stand-in/service-stand-in
home=$(mktemp -d)
trap '"$stand_in" stop "$home/service" >/dev/null 2>&1 || true; rm -rf "$home"' EXIT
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
status=0
"$program_dir/ui-script" -VXRT "$here/readiness.script" || status=$?
echo "== test.log"
cat "$(dirname "$list")/test.log" || true
echo "== sent to the service"
find "$home/service/spool" -type f | sed "s#$home/service/##" | sort
exit $status
