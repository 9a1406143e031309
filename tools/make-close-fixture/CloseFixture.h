// MakeCloseFixture: a list ready to close, the same for the same count and
// seed: the subscribers of make-sample-list moved onto the ZIPs and carrier
// routes of the program folder's postal tables, a weekly Periodicals
// newspaper on Wednesday (last close 2026-07-01, address select option 2),
// a shopper on Wednesday mailed as Marketing Mail with bundle routes, ten
// sublists (one SIMPLE_SAMPLE), twenty inserts on up to 500 routes, ZIPs,
// a three-digit prefix and "ALL", smart-sampling routes, two mail entry
// points and the postal exception tables (with a "FORGN" sack order).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

struct TCloseFixtureOptions {
    std::string ListFile;       // the new list; must not exist
    std::string TemplateFile;   // listmeta.zcb
    std::string PostalDataFolder;  // empty: the configured one
    int Count = 200;
    std::uint32_t Seed = 1;
    bool Variety = false;  // the committed fixture's cases for every close step (CloseVariety.h)
    bool Daily = false;    // with the variety, closed once and a week's changes after it (DailyClose.h)
};

// Raises EVxException when the list exists or cannot be written.
void MakeCloseFixture(const TCloseFixtureOptions& options);

// The committed fixture: 500 subscribers, seed 1, with the variety.
TCloseFixtureOptions CommittedFixtureOptions(const std::string& listFile, const std::string& templateFile);

// The committed fixture's rows as SQL beside its template (ListSql.h),
// and the list made again from that SQL. Both raise EVxException.
void WriteCommittedFixtureSql(const std::string& templateFile, std::ostream& out);
void MakeCommittedFixture(const std::string& listFile, const std::string& templateFile, const std::string& sqlFile);
