// The drop locations of a list (dealers, home delivery routes and racks) as
// the route editors show them, and their location codes: the type letter
// and the location's key in three digits ("D007" is dealer 7).
#pragma once

#include <map>
#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

struct TDropLocation {
    int key = 0;
    std::string nameCombined;  // the code, a blank and the location's name
    std::string name;          // the name alone
};

// The drop types in their order: 'D' dealers, 'H' home delivery routes, 'R' racks.
inline constexpr char DropTypes[] = {'D', 'H', 'R'};

std::string DropTypeName(char type);

// Every location of a type, ordered by its display name.
std::vector<TDropLocation> ReadDropLocations(TVxFBDatabase& db, TVxFBTransaction& tr, char type);

// Every location's name by its code, for the grids of drops.
std::map<std::string, std::string> DropLocationNames(TVxFBDatabase& db, TVxFBTransaction& tr);

// "D" + "007"; the last three digits of longer keys.
std::string DropCode(char type, int key);
// The type letter and key of a code; false for an empty or unreadable code.
bool ReadDropCode(const std::string& code, char& type, int& key);
