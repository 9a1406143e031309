// The daily close's fixture: the list a close meets week after week. The
// fixture list of CloseFixture.h with its variety, closed once by the
// program itself (its issue of 07/08/2026), then a week's changes: one
// subscriber in a hundred moved, renewed, stopped or given to a carrier,
// and one new subscriber in two hundred; it closes 07/15/2026. (The fixture
// list itself was never closed: every subscriber's last-close copy differs
// from what the close finds.)
#pragma once

#include "tools/make-close-fixture/FixtureWriter.h"

#include <string>
#include <vector>

// Closes the list with the program of the program folder ("Roriravidev
// close-issue"), in the Burn Test run mode so that no box waits; the
// user's run mode is put back. Raises EVxException when the close fails.
void CloseWithProgram(const std::string& listFile);

// The week's changes after the close; `ids`: the subscribers' ADDRESS_IDs in order.
void WriteWeekOfChanges(TWriter& w, const std::vector<int>& ids);
