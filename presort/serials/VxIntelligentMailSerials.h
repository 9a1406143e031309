// Serial numbers kept with the open list: where a close of issue starts
// (the last serial stored in the list's configuration, with room for the
// issues closed without serial numbers of this family), how many serials
// an issue needs, and the newspaper schedule questions behind both.
//
// They read the List. keys through ConfigTree and count on the list the
// caller hands them (the open list's connection and its list transaction):
// inside the caller's transaction when it is open (left open), else in one
// they start and end.
// Given a logger, each writes its debug lines through it.
//
// Typical use by the close of issue:
//   std::string first = GetFirstSerial({dmList->dbcList, dmList->ibtList}, vxMailPiece, vxPeriodicalPostalSort, 0, &logger);
//   if (first == "_BAD_") ... the Mailer ID or rank is not usable
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/VxCalendar.h"
#include "presort/core/VxSerialNumbers.h"

class TVxFBDatabase;
class TVxFBTransaction;
class TvxLogger;

// The list the serial queries run on: its connection and the transaction
// they join (or start and end when it is not active).
struct TVxSerialStore {
    TVxFBDatabase& Database;
    TVxFBTransaction& Transaction;
};

// The debug lines of the engine's serial routines through `logger`; none without one.
TVxSerialLog SerialLogOf(TvxLogger* logger);

// The first serial of a close of issue on `nextCloseIssueDate` (0: now),
// with the family's shared-Mailer-ID switch, rank and Mailer ID.
std::string GetFirstSerial(const TVxSerialStore& store, TVxSerialKind kind, TVxPostalSortKind family, TDateTime nextCloseIssueDate, TvxLogger* logger);
// The same with the rank and Mailer ID given; "_BAD_" for a Mailer ID of
// neither 6 nor 9 digits or, with a rank, a rank outside 0 to 9.
std::string GetFirstSerialWithRank(const TVxSerialStore& store, TVxSerialKind kind, TVxPostalSortKind family, TDateTime nextCloseIssueDate,
                                   bool useRank, std::int32_t rank, const std::string& mailerId, TvxLogger* logger);
// Serials one issue needs: the selected addresses plus 15 percent (a tenth
// of them for tray tags and pallet placards), at least the floor when asked.
std::int32_t EstimatedSerialNumberNeed(const TVxSerialStore& store, TVxSerialKind kind, TVxPostalSortKind family, bool useRank, bool applyFloor,
                                       TvxLogger* logger);
// The need for a count of selected addresses (none: the count gave NULL, counted as 0).
std::int32_t SerialNeedForCount(std::optional<std::int64_t> count, TVxSerialKind kind, bool useRank, bool applyFloor,
                                const TVxSerialLog& log = {});
// Has the list closed newspaper issues since the family's last close issue?
bool isNewspaperScheduleGap(TDateTime lastCloseIssueDate, TDateTime nextCloseIssueDate, TvxLogger* logger);
// Issues of the weeks between the two dates (a negative span counts one week).
std::int32_t NumberOfIssuesMissingInCycle(TDateTime lastCloseIssueDate, TDateTime nextCloseIssueDate, TvxLogger* logger);
// Publishing days of a daily or weekly schedule; one issue a week otherwise.
std::int32_t NumberOfIssuesPerWeek(TvxLogger* logger);
// Did the publishing schedule shrink (a day dropped, a longer frequency) since the last Periodicals close issue?
bool isNewspaperScheduleReduced(const TVxSerialStore& store, TvxLogger* logger);
