// QP2ListIndex: the older product's list index QPDATA/QPLIST.SYS, one
// 32-byte record per list (a 30-character name and a 2-character code, both
// blank-padded), and the list lines the import dialog shows.
#pragma once

#include <string>
#include <vector>

struct TQP2ListEntry {
    std::string StoredName;  // the 30 characters as stored
    std::string Code;        // the two characters of the list's files
};

constexpr std::size_t kQP2ListIndexRecordSize = 32;

// <folder>/QPDATA/QPLIST.SYS
std::string ListIndexFileName(const std::string& folder);
// Every record of the index, in file order; raises EInOutError when the
// file cannot be read or is damaged (no whole number of records, NUL bytes).
std::vector<TQP2ListEntry> ReadListIndex(const std::string& indexFile);
// The 34-character line: the stored name, two blanks, the code.
std::string ListLine(const TQP2ListEntry& entry);
// The list name of a line (its first 30 characters, trimmed) and its code
// (characters 33 and 34).
std::string ListLineName(const std::string& line);
std::string ListLineCode(const std::string& line);
// The name with / \ . , ; : * < > ? ' " | blanked, trimmed: the base of the
// new list's file and of its conversion log.
std::string ImportFileBaseName(const std::string& listName);
