// WriteCloseVariety: what the committed close fixture adds to a fixture
// list so that every step of a close has work to do: automatic payments
// due, not due and misconfigured; renewal and new-subscriber notices with
// their messages; expirations of each pay type (stopped ones with a
// vacation stop); stops ending and starting; planned moves; carrier
// changes; shopper duplicates; carriers (routes 1-6 and the mail copies
// 995-999, contractors, dealers, racks) and the history of the 07/01 close.
// The list closes 07/08/2026 as a regression list (its working date forced).
#pragma once

#include "tools/make-close-fixture/FixtureWriter.h"

// `ids`: the subscribers' ADDRESS_IDs in order.
void WriteCloseVariety(TWriter& w, const std::vector<int>& ids);

// Parts of the variety that the sample list shares: the renewal and
// new-subscriber messages, and the carriers (contractors 1-3, delivery
// routes 1-6 and 995-999, dealers 1-3, racks 1-3) with the 07/01 dealer row.
void WriteMessages(TWriter& w);
void WriteCarriers(TWriter& w);
