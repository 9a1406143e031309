// The coverage codes of an insert (TBL_INSERT_ROUTE.ROUTE_CODE and CARRT):
// "All" for the whole area, a 3- or 5-digit ZIP, a 5-digit ZIP with a
// carrier route, "D007" a dealer, "H012" a home delivery route, "R003" a
// rack, "S004" a sublist; and what keeps a coverage row from being saved.
#pragma once

#include <string>
#include <vector>

// The coverage type of a stored row, recognised by its code alone:
// '3', '5', '9', 'D', 'H', 'R', or '0' (all) for anything else.
char CoverageType(const std::string& code, const std::string& carrierRoute);

// "S" or a location letter and the number in three digits ("***" above 999).
std::string CoverageCode(char letter, int number);

// The reasons a coverage row of `type` cannot be saved, in the order they are
// told; empty when it can (the duplicate test is the caller's).
std::vector<std::string> CoverageProblems(char type, const std::string& code, const std::string& carrierRoute);

// "Unable to save ..." followed by the reasons, an empty line between them.
std::string UnableToSave(const std::string& what, const std::vector<std::string>& reasons);

// "This insert applies to no sublists" and the like.
std::string SublistCaption(int count);
