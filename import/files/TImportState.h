// TImportState: what the import knows of the list it is converting: where
// its files are, its two whole records, and the presence maps through which
// one converter tells the later ones which numbers now exist in the new list.
#pragma once

#include "import/files/QP2Encodings.h"

#include <cstdint>
#include <string>

// A text of blanks, one position per number (counted from 1); a position
// holding anything else is marked. Numbers beyond the map cannot be marked
// and read as not marked.
class TPresenceMap {
public:
    void Reset(std::size_t size) { marks_.assign(size, ' '); }
    std::size_t Size() const { return marks_.size(); }
    bool Contains(std::int64_t n) const { return n >= 1 && static_cast<std::size_t>(n) <= marks_.size(); }
    bool IsMarked(std::int64_t n) const { return Contains(n) && marks_[static_cast<std::size_t>(n - 1)] != ' '; }
    // False when n has no position.
    bool Mark(std::int64_t n, char mark = 'X')
    {
        if (!Contains(n)) return false;
        marks_[static_cast<std::size_t>(n - 1)] = mark;
        return true;
    }

private:
    std::string marks_;
};

struct TImportState {
    std::string ImportDataFolder;  // with its trailing separator
    std::string ImportListCode;
    std::string ImportListName;
    TQP2Record GeneralInfoRecord;
    TQP2Record ListConfigRecord;
    bool UseTaxDistricts = false;
    TPresenceMap RackMap, DealerMap, ContractorMap, RouteMap;
    TPresenceMap AddressMap;
    TPresenceMap ZipMap;
    bool SetUpIncomeAfterImport = false;
    // Left by the message conversion for the subscription schedule; a list
    // without a message file keeps the values of a fresh list, not those of
    // the list imported before it.
    int RenewalNoticeCount = 0;
    bool ExpirationNoticeSwitch = false;

    // The four carrier maps of 1,000 and the ZIP map of 100,000 positions.
    void ResetCarrierAndZipMaps()
    {
        for (TPresenceMap* map : {&RackMap, &DealerMap, &ContractorMap, &RouteMap}) map->Reset(1000);
        ZipMap.Reset(100000);
    }
    void ResetRenewalNotice()
    {
        RenewalNoticeCount = 0;
        ExpirationNoticeSwitch = false;
    }
    // One position per address record, rounded up to a multiple of 100.
    void ResetAddressMap(std::int64_t addressRecords)
    {
        AddressMap.Reset(static_cast<std::size_t>((addressRecords + 99) / 100 * 100));
    }
};
