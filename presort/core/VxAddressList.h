// TVxAddressList: the engine's mail pieces. Parses presort address records,
// completes and checks each piece (foreign test, in-county status, insert
// entry records) and files multiple copies as separate pieces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presort/core/VxAddress.h"
#include "presort/core/VxBulkAllocator.h"
#include "presort/core/VxPresortContext.h"

struct TVxSampleBundle;

class TVxAddressList {
public:
    explicit TVxAddressList(TVxPresortContext& context) : ctx_(context) {}

    // Parses one record and files its piece(s). Raises EConvertError on a
    // number column that is not a number; nothing is filed then.
    void ParseRecord(std::string_view line);
    void CompleteAddress(TVxAddress& address);
    // Foreign test: may replace the ZIP with a foreign code "ZZZZU".."ZZZZZ".
    void CheckForeign(TVxAddress& address, std::string_view country);
    void ExpandCopies(TVxAddress& address);
    // In county: same county as the office by county code or ZIP, or an extra in-county ZIP.
    bool IsInCounty(std::string_view zip, std::string_view countyCode, std::string_view officeZip);

    // Address preparation: the fifteen steps before the sort table is built.
    void PrepareAddresses();
    void DropSampleB001Zips();
    void ClearInsertIds();
    void CheckWalkSequenceAndB001();
    void SetupSampling();
    void ElotToWalkSequence();
    void CheckInCountyShare();
    void AddHdWsPieces();
    void ChooseInsertIds();
    // Text that orders the addresses of a carrier route (walk text, ZIP+4,
    // house number, fraction, unit).
    static std::string AddressKey(const TVxAddress& address);
    // Line-of-travel key; puts "0" for a blank first delivery-point character.
    static std::string LineOfTravelKey(TVxAddress& address);

    // Sort keys, orderings and special firms.
    void BuildSortKey(TVxAddress& address) const;
    void SequenceForSortTable();
    void MakeSpecialFirms();
    void SortByLineOfTravel();
    void SortByWalkSequence();
    void SortByAddressKey();
    void SortByFirmKey();
    void SortBySampleKey();
    void SortByRouteGroup();
    void SortBySortKey();
    std::string FirmKey(const TVxAddress& address) const;

    // Sample routes, walk-sequence and line-of-travel decisions, the
    // Marketing Mail carrier-route check.
    void SortForSampleRoutes();
    void AddSampleRoutes();
    void MakeWalkLotDecisions();
    // Sets the engine's error text "003 ..." when a list with sample pieces fails.
    void VerifyEcrEligibility();

    std::int32_t FirmCount = 0;
    bool HasForeign = false;
    std::vector<TVxAddress, VxBulkAllocator<TVxAddress>> Items;

    std::size_t Count() const { return Items.size(); }

private:
    // Orders Items by a key computed once per address (never inside the
    // comparison); equal keys keep their order. Keys may hold views of the
    // addresses' own texts: they are dropped before the addresses move.
    template <class KeyOf>
    void OrderBy(KeyOf keyOf) {
        using Key = decltype(keyOf(Items[0], 0));
        std::vector<std::pair<Key, std::uint32_t>> keys;
        keys.reserve(Items.size());
        for (std::size_t i = 0; i < Items.size(); ++i)
            keys.emplace_back(keyOf(Items[i], i), static_cast<std::uint32_t>(i));
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::uint32_t> order(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].second;
        keys = {};
        Permute(order);
    }
    // Texts of all addresses kept back to back in one block, so a million
    // keys cost no million allocations.
    class TextKeys {
    public:
        template <class Write>
        TextKeys(std::size_t count, Write write) {
            starts_.reserve(count + 1);
            std::string scratch;
            for (std::size_t i = 0; i < count; ++i) {
                starts_.push_back(text_.size());
                scratch.clear();
                write(i, scratch);
                text_.insert(text_.end(), scratch.begin(), scratch.end());
            }
            starts_.push_back(text_.size());
        }
        std::string_view operator[](std::size_t i) const {
            return {text_.data() + starts_[i], starts_[i + 1] - starts_[i]};
        }

    private:
        std::vector<char, VxBulkAllocator<char>> text_;
        std::vector<std::size_t> starts_;
    };
    // Items[i] := old Items[order[i]], in place.
    void Permute(std::vector<std::uint32_t>& order);
    void MakeUnaddressed(TVxAddress& address, std::string_view route) const;
    void TakeSampleRouteNumbers(const std::vector<TVxSampleBundle*>& samples);

    TVxPresortContext& ctx_;
};
