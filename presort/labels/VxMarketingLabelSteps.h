// Steps the label runs of Marketing Mail flats and letters share: the
// destination-entry level of a group, its list section, the texts both
// runs build alike, and the restore of stored label texts when a stored
// sort is rebuilt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presort/bundles/VxListSections.h"
#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// EntryCode (1 DDU, 2 SCF, 3 NDC), EntryZip and the home flags of a record
// whose EntryCode is still 0, from the mailing's delivery level and the
// group's additional entry facility; `shape` is 'F' or 'L'. A facility
// number that names no facility leaves the group at the mailing's entry.
void AssignMarketingEntryLevel(TVxPresortContext& ctx, TVxPostalSortTableRec& record, char shape);

// The list section of a record: by its AEPNOPS list number when the lists are sectioned so.
const TVxPostalSectionRecord& ListSectionOf(TVxPresortContext& ctx, const TVxPostalSortTableRec& record);

// "HD+" from 299 pieces on the record's carrier route, else "HD".
const char* HighDensityRate(const TVxPostalSortTableRec& record);
// The route letter, a blank and the route digits: "C 001" of route C001.
std::string RouteLetterAndDigits(const TVxPostalSortTableRec& record);
// The city line of a ZIP; empty for a ZIP that is no number.
std::string CityText(const TVxPostalTables& tables, std::string_view zip);
// A text filled with blanks to 10 characters and cut to them.
std::string Padded10(std::string_view text);
// The package endorsement line of a carrier-route package ("ECRWSS**C 001");
// empty for other package levels.
std::string CarrierRouteEndorsement(const TVxPostalSortTableRec& record);

// The label texts of a record go back to those of `stored`: a stored sort
// keeps the texts it was printed with. `withSecondRouteText` also restores
// the second sort text (letters).
void RestoreLabelTexts(TVxPostalSortTableRec& record, const TVxPostalSortTableRec& stored, bool withSecondRouteText);
