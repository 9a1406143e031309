# Sourced by the demos that start the program on a fresh user: a home of its
# own, the service stand-in started in $home/service, the sample list made,
# the user's settings pointed at the stand-in (a first run of ui-script) and
# Qt's offscreen screen as large as a desktop. Sets program_dir, home,
# stand_in, list and data; KEEP_HOME=1 keeps the home for a look afterwards.
#   . fresh-user.sh PROGRAM_DIR
program_dir=$(cd "$1" && pwd)
stand_in=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../service-stand-in" && pwd)/service-stand-in
home=$(mktemp -d)
keep=${KEEP_HOME:-}
trap '"$stand_in" stop "$home/service" >/dev/null 2>&1 || true; [ -n "$keep" ] || rm -rf "$home"' EXIT
mkdir -p "$home"/{config,data,tmp,machine}
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp VX_MACHINE_DIR=$home/machine
"$stand_in" start "$home/service" >/dev/null
list=$("$program_dir/vxSampleList")
data=$(dirname "$list")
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
cat > screen.json <<'SCREEN'
{"screens":[{"name":"demo","x":0,"y":0,"width":1280,"height":960,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}
SCREEN
export QT_QPA_PLATFORM=offscreen:configfile=$home/screen.json

# Starts the program with the given arguments in the background (pid).
start_program() {
  "$program_dir/Roriravidev" "$@" > "$home/roriravidev.out" 2>&1 &
  pid=$!
}
# The program runs, not merely waits to be reaped.
alive() { [ -d /proc/$pid ] && ! grep -q '^State:.*Z' /proc/$pid/status; }
# Waits (at most $1 half seconds) until the condition $2 holds or the program ended.
wait_for() {
  for _ in $(seq "$1"); do
    eval "$2" && return 0
    alive || return 0
    sleep 0.5
  done
}
# Ends the program as the session's end would, forcibly when it stays.
end_program() {
  kill -TERM $pid 2>/dev/null || true
  for _ in $(seq 40); do alive || break; sleep 0.5; done
  kill -KILL $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
}
