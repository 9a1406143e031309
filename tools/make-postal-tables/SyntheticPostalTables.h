// Synthetic but well-formed postal reference files (PTDATA.FIL, xdelsts.dat,
// zexception.txt) for tests and benchmarks: a deterministic set of ZIP codes
// in 3-digit areas grouped into SCF and ADC areas, with destination records,
// zone chart cells, zone exceptions, delivery statistics per carrier route,
// county keys, city names and label lines. Real USPS files are not shipped.
#pragma once

#include <string>
#include <vector>

struct SyntheticPostalOptions {
    int ZipCount = 300;  // 5-digit ZIPs to describe (at most 89,100; ~42,000 is the national size)
    std::string ModelDate = "06/01/2026";
    std::string CityStateDate = "05/15/2026";
    std::string ZoneDate = "04/30/2026";
    int HeaderNumber = 4711;
};

// What was written, for tests that need to know the data.
struct SyntheticPostalTables {
    std::vector<std::string> Zips;       // every 5-digit ZIP, ascending
    std::vector<int> Prefixes;           // 3-digit areas used, ascending
    std::vector<int> ScfOfPrefix;        // per entry of Prefixes: its SCF area index
    std::vector<int> AdcOfPrefix;        // per entry of Prefixes: its ADC area index
    int ScfRecordBase = 1;               // destination record of SCF area i: ScfRecordBase + i
    int AdcRecordBase = 0;               // ADC area i: AdcRecordBase + i
    int AadcRecordBase = 0;
    int MixedAdcRecordBase = 0;
    int OmxRecordBase = 0;
    int SchemeRecordBase = 0;            // 5-digit scheme k (two ZIPs from every even ZIP of an area): SchemeRecordBase + k
    int DestinationCount = 0;            // records in PTDATA.FIL, record 0 included
    std::vector<std::string> ZoneExceptionLines;
    std::vector<std::string> DelStatLines;
};

// Writes the three files into `folder` (created when missing). Throws
// std::runtime_error when a file cannot be written.
SyntheticPostalTables WriteSyntheticPostalTables(const std::string& folder, const SyntheticPostalOptions& options = {});

// The 5-character county key of a ZIP, as block 23 holds it: the state's two
// letters and the county's three digits ("NY045").
std::string SyntheticCountyKey(const SyntheticPostalTables& tables, const std::string& zip);
// The name the name table gives a county key ("MAPLE COUNTY").
std::string SyntheticCountyName(const std::string& countyKey);
