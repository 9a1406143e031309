#!/usr/bin/env bash
# Five CASS lookups in a row on the subscriber screen of the program itself
# (ui-script, the program's HTTP thread and progress dialog) against
# tools/https-stand-in on 127.0.0.1, each answered with another address and
# saved with Apply. The program must live through all five, the stand-in must
# have seen five requests, and the list must hold the fifth address; the
# change log names the carrier route of every save.
#   cass-lookups.sh PROGRAM_DIR STAND_IN
set -euo pipefail
program_dir=$1
stand_in=$2
home=$(mktemp -d)
stand_in_pid=
cleanup() { [ -n "$stand_in_pid" ] && kill "$stand_in_pid" 2>/dev/null; rm -rf "$home"; }
trap cleanup EXIT
mkdir -p "$home"/{config,data,tmp,machine,site}
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp VX_MACHINE_DIR=$home/machine

# Lookup N is answered from site/N/cass.py: N00 ELM ST, carrier route C00N.
for n in 1 2 3 4 5; do
  mkdir -p "$home/site/$n"
  printf '%s' "Content follows
<?xml version=\"1.0\"?>
<address><retcc>31</retcc><dadl1>${n}00 ELM ST</dadl1><abrstreet>${n}00 ELM</abrstreet><dadl3></dadl3><dctys>SALEM</dctys><abcty>SALEM</abcty><dstas>OR</dstas><zip>97301-000${n}</zip><dp>0${n}</dp><dpc>3</dpc><carr_rt>C00${n}</carr_rt><ws>0815</ws><elot_num>000${n}</elot_num><elot_code>A</elot_code><county>47</county><status>2000</status><status_date>2026-07-04T10:00:00</status_date></address>" \
    > "$home/site/$n/cass.py"
done
python3 "$stand_in" "$home/site" --certs "$home/certs" --log "$home/requests.log" > "$home/stand-in.out" &
stand_in_pid=$!
for _ in $(seq 100); do [ "$(wc -l < "$home/stand-in.out")" -ge 2 ] && break; sleep 0.1; done
port=$(awk '$1 == "port" {print $2}' "$home/stand-in.out")
ca=$(awk '$1 == "ca" {print $2}' "$home/stand-in.out")
[ -n "$port" ] && [ -n "$ca" ] || { echo "the stand-in did not start"; exit 1; }

list=$("$program_dir/vxSampleList")
sql() { printf '%s\n' "$1" | isql-fb -q -ch WIN1252 "$list"; }

{
  echo "answer Yes"
  echo "wait PfmMain"
  echo "set Machine.Services.TrustedCAFile $ca"
  echo "type teQuery JONES"
  echo "key teQuery Enter"
  echo "click actEdit"
  echo "wait PdgEditAddress"
  for n in 1 2 3 4 5; do
    echo "type teAddr1 $n Elm Street"
    echo "set Machine.Services.CassURL https://127.0.0.1:$port/$n"
    echo "click actCASS"
    echo "until teAddr1 ${n}00 ELM ST"
    echo "expect lblCassStatus Good"
    echo "click actApply"
  done
  echo "click actOK"
  echo "closed PdgEditAddress"
  echo "menu actExit"
  echo "ends"
} > "$home/cass.script"

cd "$home"
"$program_dir/ui-script" "$list" "$home/cass.script"

requests=$(grep -c '^GET /[1-5]/cass.py?' "$home/requests.log" || true)
id=$(sql "set heading off; select min(ADDRESS_ID) from TBL_ADDRESS where ADDR1 = '500 ELM ST';" | tr -d ' \n')
[ -n "$id" ] && [ "$id" != "<null>" ] || { echo "no subscriber holds the fifth address"; exit 1; }
stored=$(sql "set heading off; select trim(ADDR1) || '|' || trim(CARRT) || '|' || trim(ZIP) from TBL_ADDRESS where ADDRESS_ID = $id;" | tr -d '\n' | sed 's/^ *//; s/ *$//')
routes=$(sql "set heading off; select distinct cast(trim(cast(NEW_VALUE as varchar(40))) as varchar(40)) from TBL_CHANGE_LOG where TABLE_NAME = 'TBL_ADDRESS' and RECORD_ID = $id and FIELD_NAME = 'CARRT' order by 1;" | tr -s ' \n' ' ' | sed 's/^ *//; s/ *$//')
echo "requests $requests, subscriber $id stored $stored, routes logged: $routes"
[ "$requests" = 5 ] && [ "$stored" = "500 ELM ST|C005|97301-0005" ] && [ "$routes" = "C001 C002 C003 C004 C005" ]
