// The list left tidy after the close's commit. Every row the close changed
// or deleted leaves its old version behind; the engine removes such
// versions when a transaction started after the commit reads the row (its
// cooperative garbage collection), so without this the user's next opening
// of the list (the status bar's count of the subscribers) would pay for
// removing them all. The close reads every table it changed or deleted
// rows of, in a transaction of its own, right after its commit. It changes
// no row: killed in it, the list is closed and whole, and what was left
// untidy goes on the next reader's bill as before.
#pragma once

class TCloseRun;

// After the run's commit; logs and shows its step. A failure is logged and
// leaves the close as it is (committed).
void TidyAfterClose(TCloseRun& run);
