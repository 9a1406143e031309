// TVxAddressList: the engine's mail pieces. Parses presort address records,
// completes and checks each piece (foreign test, in-county status, insert
// entry records) and files multiple copies as separate pieces.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "presort/core/VxAddress.h"
#include "presort/core/VxPresortContext.h"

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

    std::int32_t FirmCount = 0;
    bool HasForeign = false;
    std::vector<TVxAddress> Items;

    std::size_t Count() const { return Items.size(); }

private:
    TVxPresortContext& ctx_;
};
