// A stand-in of the server's gbak, placed as <folder>/gbak (a tool folder the
// program finds it in): each run numbers itself (<folder>/runs), and the
// runs a test names (a file <folder>/stall-<run>) are fed their backup
// through a pipe that stops halfway (<folder>/stalled-<run> then exists)
// until the test lets it go on (<folder>/go-<run>) or gbak has ended; gbak
// itself is the real one, its pid in <folder>/gbak-<run>.pid. A stalled run
// has dropped the list it replaces and restored a part of it.
#pragma once

const char* const kStallingGbak = R"sh(#!/bin/bash
dir=$(dirname "$0")
run=$(( $(cat "$dir/runs" 2>/dev/null || echo 0) + 1 )); echo $run > "$dir/runs"
[ -e "$dir/stall-$run" ] || exec /usr/bin/gbak "$@"
args=("$@"); at=$(( ${#args[@]} - 2 )); backup=${args[$at]}; args[$at]=stdin
half=$(( $(stat -c %s "$backup") / 2 ))
{ head -c $half "$backup"; : > "$dir/stalled-$run"
  while [ ! -e "$dir/go-$run" ] && pid=$(cat "$dir/gbak-$run.pid" 2>/dev/null) && [ -e "/proc/$pid" ]; do sleep 0.05; done
  tail -c +$(( half + 1 )) "$backup"; } |
{ echo $BASHPID > "$dir/gbak-$run.pid"; exec /usr/bin/gbak "${args[@]}"; }
)sh";
