#!/usr/bin/env bash
# ui-script with QT_QPA_PLATFORM=offscreen set by its caller and Process
# Web Updates as the last step: the program starts on a screen large enough
# (no resolution warning), and every staged web payment of the sample list
# is posted before the program is closed.
#   web-updates-last.sh PROGRAM_DIR SCRIPT
set -euo pipefail
program_dir=$1
script=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home"/{config,data,tmp,machine}
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp VX_MACHINE_DIR=$home/machine
export QT_QPA_PLATFORM=offscreen
list=$("$program_dir/vxSampleList")
sql() { printf '%s\n' "$1" | isql-fb -q -ch WIN1252 "$list" | tr -d ' \n'; }
sql "insert into NEW_PAYMENTS (NEW_PAYMENT_ID, ADDRESS_ID, TRANSACTION_DATE, PAYMENT_AMOUNT, PAYMENT_CODE_ID)
     select ADDRESS_ID, ADDRESS_ID, current_date, 54, 2 from TBL_ADDRESS; commit;" >/dev/null
staged=$(sql "set heading off; select count(*) from NEW_PAYMENTS;")
cd "$home"
"$program_dir/ui-script" "$list" "$script"
waiting=$(sql "set heading off; select count(*) from NEW_PAYMENTS where RETRIEVE_TIMESTAMP is null;")
posted=$(sql "set heading off; select count(*) from TBL_PAYMENT where INITIALS = '@W';")
echo "staged $staged, posted $posted, left $waiting"
[ "$staged" -gt 0 ] && [ "$posted" = "$staged" ] && [ "$waiting" = 0 ]
