// Small Periodicals mailings for the eDoc tests: the Postage Info lines and
// address labels as the close of issue archives them, made field by field.
#pragma once

#include "edoc/session/TpdgMXEP.h"

#include <string>
#include <utility>
#include <vector>

namespace fixture {

using TFields = std::vector<std::pair<int, std::string>>;

// A line of `length` blanks with `type` in column 1 and the fields written at their columns.
std::string Line(char type, const TFields& fields, std::size_t length);
// A number right-aligned in six places.
std::string Six(int value);

struct TSortLine {
    int List = 1, Combined = 999999, Container = 1, Bundle = 1;
    int Pieces = 10, InCountyPieces = 0;
    std::string Level = "3D", ContainerCode = "3DDS", Zone = "5";
    char Kind = '0';
    char FullService = ' ';
    TFields Extra;
};

// A sort-table line of list `list` in container `container`, bundle `bundle`.
TSortLine At(int list, int combined, int container, int bundle);

struct TMailing {
    std::string MailingDate = "07/15/2026";
    std::size_t FlagsLength = 567;
    TFields Flags;
    std::vector<int> Lists = {1};
    std::vector<TSortLine> Sort = {TSortLine{}};
};

// Line 0 to the "LASTZ" line and the end line "XMLMAIL".
TEDocLines PostageLines(const TMailing& mailing);
// `count` Full-Service labels in bundles of `perBundle` pieces.
TEDocLines FullServiceLabels(int count, int perBundle);

}  // namespace fixture
