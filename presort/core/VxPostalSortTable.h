// TVxPostalSortTable: the engine's sort table, the ordered list of piece
// groups every later step works on. Built once per sort from the prepared
// address list; its last record is the end marker (Zip "LASTZ").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

class TVxPostalSortTable {
public:
    explicit TVxPostalSortTable(TVxPresortContext& context) : ctx_(context) { ListFlags.fill(0); }

    std::vector<std::unique_ptr<TVxPostalSortTableRec>> Records;
    bool UseSpecialDestinations = false;
    char SpecialClassLetter = 'P';
    bool AltSortMode = false;
    // Folder of the debug dumps a sort writes (see DefaultDumpFolder); empty: none.
    std::string DumpFolder;
    std::array<std::uint8_t, 10000> ListFlags;

    std::size_t Count() const { return Records.size(); }
    TVxPostalSortTableRec& operator[](std::size_t i) { return *Records[i]; }
    const TVxPostalSortTableRec& operator[](std::size_t i) const { return *Records[i]; }
    // ListFlags answers for list numbers 1 to 9,999 only.
    bool ListFlagged(std::int32_t listNumber) const {
        return listNumber >= 1 && listNumber < 10000 && ListFlags[listNumber - 1] == 1;
    }

    // Builds the table from the address list in sort-key order.
    void BuildSortTable();
    // True for a record of an entry office or of a ZIP whose sacks get no label, and for foreign containers.
    bool IsEntryOrSkipRecord(const TVxPostalSortTableRec& record) const;
    // The record as one fixed-column line beginning with "?" (1,026 columns
    // when every value fits). Pads the record's ListLetters to two characters.
    std::string FormatRecordLine(TVxPostalSortTableRec& record) const;
    // Every record's line, " *** " and its SortKey, then the total of Pieces.
    void Dump(std::ostream& out, const std::string& heading = {});
    // Dump into "stl" + name + ".txt" of `folder`; false when it cannot be written.
    bool DumpToFile(const std::string& folder, const std::string& name, const std::string& heading = {});

    static TVxPostalSortTableRec EndMarker();
    // "VXPostalSort" under the user's temporary folder.
    static std::string DefaultDumpFolder();

private:
    TVxPresortContext& ctx_;
};
