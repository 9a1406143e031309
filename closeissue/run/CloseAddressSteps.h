// The close run's carrier and address steps: the dealer, rack and home
// delivery route statistics rows of the issue, the address close (the
// last-close snapshot, planned moves, stop flags, carrier notices, restart
// payments, expirations) and the issue counts that follow it (route
// counters, audit and PS Form 3526 lines, shopper bulk). All work in the
// close's list transaction; nothing here commits.
// RegisterCloseAddressSteps fills their slots of TCloseRunSteps at start-up.
#pragma once

class TCloseRun;

namespace closeissue {

// Statistics rows of the issue; each returns the carriers visited, -1 when
// the run was cancelled during the loop.
int WriteAgentStats(TCloseRun& run);
int WriteRackStats(TCloseRun& run);
int WriteRouteStats(TCloseRun& run);
// Zero rows for the special routes 995 and above (a cancelled run's rows).
void WriteSpecialRouteStats(TCloseRun& run);

// Every subscriber's last-close values and own columns as they stand
// before this close (TBL_LCI_ADDRESS), for the next close and for an undo.
// The run takes it before its first step that writes a subscriber; the
// address close takes it when the run has not.
void WriteCloseSnapshots(TCloseRun& run);
// What the close wrote on each subscriber it changed, kept on the snapshot
// rows it took, as its last write before its commit: an undo gives back only
// what still stands as the close left it.
void KeepWhatTheCloseWrote(TCloseRun& run);

// The address close and then the counting passes; the records of the last
// pass that ran, 0 for a list without subscribers, -1 when cancelled.
int CloseAddresses(TCloseRun& run);
// The counting passes alone; each returns the records it visited. The
// newspaper's ends the stops first unless `stopsEnded` (the address close
// ended them with the last-close values).
int CountNewspaperCopies(TCloseRun& run, bool stopsEnded = false);
int CountShopperCopies(TCloseRun& run);

void RegisterCloseAddressSteps();

}  // namespace closeissue
