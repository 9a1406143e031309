// QP2Layouts: record sizes and the whole-record fields the import reads
// before any conversion, and the names of a list's files.
#pragma once

#include <cstddef>
#include <string>

namespace qp2 {

constexpr std::size_t kGeneralInfoSize = 23415;
constexpr std::size_t kListConfigSize = 1478;
constexpr std::size_t kAddressSize = 397;
constexpr std::size_t kAuxAddressSize = 221;
constexpr std::size_t kCarrierSize = 334;
constexpr std::size_t kPromoRateFileSize = 3020;
constexpr std::size_t kCarrierStatsSize = 53;
constexpr std::size_t kIncomeTranSize = 142;
constexpr std::size_t kInsertSize = 11013;
constexpr std::size_t kRouteSize = 2532;      // bundle routes and statistics districts
constexpr std::size_t kMessageSize = 17460;   // 180 lines of 97 bytes
constexpr std::size_t kSaturationSize = 15;
constexpr std::size_t kSampleSize = 13;       // sample and bundle routes
constexpr std::size_t kZipNameSize = 32;      // qpuzcs.sys and qpxzcs.sys, record z naming ZIP z
constexpr std::size_t kSystemConfigSize = 2312;
constexpr std::size_t kSortControl2cSize = 292;
constexpr std::size_t kSortControl3cSize = 582;
constexpr std::size_t kScfExceptionSize = 900;

// Bundle route and district records: 156 drops of 5 bytes after the name.
constexpr std::size_t kRouteNameOffset = 1;
constexpr std::size_t kRouteNameMax = 30;
constexpr std::size_t kRouteDropOffset = 32;
constexpr std::size_t kRouteDropSize = 5;
constexpr int kRouteDrops = 156;

// General information record.
constexpr std::size_t kRateTableOffset = 15942;   // entry n (1..20) at 15942 + (n - 1) x 151
constexpr std::size_t kRateEntrySize = 151;
constexpr int kRateEntries = 20;
constexpr std::size_t kIncomeSwitchOffset = 20410;
constexpr std::size_t kTaxDistrictFlagOffset = 20445;
constexpr std::size_t kVersionOffset = 21603;
constexpr std::size_t kVersionMaxLength = 20;

// Rate entry and its four terms.
constexpr std::size_t kRateNameMax = 15;
constexpr std::size_t kRateDaysOffset = 16;      // Monday .. Sunday
constexpr std::size_t kRateTermOffset = 23;      // term k (0..3) at 23 + 32 x k
constexpr std::size_t kRateTermSize = 32;
constexpr std::size_t kTermNameMax = 15;
constexpr std::size_t kTermLengthOffset = 16;
constexpr std::size_t kTermRateOffset = 18;      // double
constexpr std::size_t kTermTaxOffset = 26;       // Real48

// List configuration record.
constexpr std::size_t kLastCloseDateOffset = 1432;
constexpr std::size_t kUserFieldTitleOffset = 764;  // field k (1..8): length byte at 764 + 16 x (k - 1)
constexpr std::size_t kUserFieldTitleSize = 16;
constexpr std::size_t kUserFieldTypeOffset = 892;   // field k: byte at 892 + (k - 1)

// "<data folder>qp<kind><code>.dat"; the data folder ends with its separator.
inline std::string FileName(const std::string& dataFolder, const std::string& kind, const std::string& code)
{
    return dataFolder + "qp" + kind + code + ".dat";
}

}  // namespace qp2
