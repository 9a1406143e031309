// The carrier statistics, income, insert, bundle route, district and message
// files of a generated QPv2 list (see QP2DataFiles.h).
#include "tools/make-qpv2-folder/QP2DataFiles.h"

#include "import/files/QP2Layouts.h"

#include <string>

namespace {

// Fields that a builder doesn't set stay zero, including the deletion mark in the first four
// bytes.
TQP2Record Blank(std::size_t size) { return TQP2Record(size, '\0'); }

// ---- carrier statistics ----

TQP2Record Statistic(int kind, int carrier, std::int32_t date)
{
    // The part common to all kinds: carrier number at 4, date at 6, kind at 10. The bytes from 11
    // on are laid out differently for each kind, so the callers fill them.
    TQP2Record r = Blank(qp2::kCarrierStatsSize);
    PutUInt16(r, 4, static_cast<std::uint16_t>(carrier));
    PutInt32(r, 6, date);
    PutByte(r, 10, static_cast<std::uint8_t>(kind));
    return r;
}

TQP2Record RackOrAgentStatistic(int kind, int carrier, std::int32_t date, int draw, int returns)
{
    TQP2Record r = Statistic(kind, carrier, date);
    PutInt16(r, 11, static_cast<std::int16_t>(draw));
    PutInt16(r, 13, static_cast<std::int16_t>(returns));
    PutReal48(r, 15, 0.35);
    PutDouble(r, 21, 0.35 * (draw - returns));
    PutDouble(r, 29, 3.00);
    PutDouble(r, 37, 0.35 * (draw - returns) - 3.00);
    PutInt16(r, 45, 1);
    return r;
}

// Kind 3. A date1 of 0 stands for no date.
TQP2Record ContractorStatistic(int carrier, std::int32_t date, std::int32_t date1)
{
    TQP2Record r = Statistic(3, carrier, date);
    PutByte(r, 11, 5);
    PutShortString(r, 12, "Fuel allowance", 15);
    PutDouble(r, 28, 12.5);
    PutInt32(r, 36, date1);
    return r;
}

// Kind 4. Only carrier and date vary; the figures are the same in every such record.
TQP2Record RouteStatistic(int carrier, std::int32_t date)
{
    TQP2Record r = Statistic(4, carrier, date);
    PutInt16(r, 11, 4);
    PutInt16(r, 13, 110);
    PutReal48(r, 15, 27.50);
    PutInt16(r, 21, 2);
    PutInt16(r, 23, 5);
    PutReal48(r, 25, 1.25);
    PutInt16(r, 31, 1);
    PutInt16(r, 33, 40);
    PutReal48(r, 35, 0.80);
    PutUInt16(r, 41, 1);
    return r;
}

// Dates between 2 January 2000 and the last close, one after another.
std::int32_t MadeUpDate(int i) { return PackQP2Date(2000 + (i / 336) % 24, 1 + (i / 28) % 12, 2 + i % 27); }

// ---- bundle routes and districts ----

TQP2Record RouteRecord(int number, const std::string& name, const std::vector<std::string>& drops)
{
    // Serves bundle routes and districts alike. The number must fit one byte. An empty drop still
    // takes up its slot, which is how the callers plant a gap; the slot size less 1 leaves room
    // for the length byte.
    TQP2Record r = Blank(qp2::kRouteSize);
    PutByte(r, 0, static_cast<std::uint8_t>(number));
    PutShortString(r, qp2::kRouteNameOffset, name, qp2::kRouteNameMax);
    for (std::size_t i = 0; i < drops.size(); ++i)
        PutShortString(r, qp2::kRouteDropOffset + qp2::kRouteDropSize * i, drops[i], qp2::kRouteDropSize - 1);
    return r;
}

// ---- inserts ----

TQP2Record Insert(const std::string& name, bool active, const std::string& weight, int routes)
{
    TQP2Record r = Blank(qp2::kInsertSize);
    PutShortString(r, 0, name, 15);
    PutByte(r, 16, active ? 1 : 0);
    for (int i = 0; i < routes; ++i) {
        // An entry takes 11 bytes: 6 for the route name and 5 for the code. The table runs from 17
        // to the weight at 11006, which is room for 999 entries.
        const std::size_t entry = 17 + 11 * static_cast<std::size_t>(i);
        PutShortString(r, entry, "R" + std::to_string(1 + i), 5);
        // The remainder keeps the number between 100 and 999, so the code always fits its 4
        // characters; entry 233 gets C333.
        PutShortString(r, entry + 6, "C" + std::to_string(100 + i % 900), 4);
    }
    PutShortString(r, 11006, weight, 6);
    return r;
}

// ---- income ----

TQP2Record Income(int address, std::int32_t date, double unearned)
{
    TQP2Record r = Blank(qp2::kIncomeTranSize);
    PutInt32(r, 4, address);
    PutInt32(r, 8, date);
    PutDouble(r, 12, unearned);
    PutDouble(r, 24, 4.25);
    // The total follows from the two amounts before it: 8.50 unearned gives 12.75.
    PutDouble(r, 52, unearned + 4.25);
    PutDouble(r, 105, 0.1425);
    PutShortString(r, 113, "Monthly", 10);
    return r;
}

}  // namespace

// Returns a blank record 0, sixteen planted records and then `statistics` made-up ones. The
// numbers of the planted carriers refer to the records Carriers() builds in QP2Folder.cpp, so a
// change there can turn a valid case into one without master.
std::vector<TQP2Record> CarrierStatistics(int statistics)
{
    const std::int32_t june = PackQP2Date(2023, 6, 1);
    std::vector<TQP2Record> records {Blank(qp2::kCarrierStatsSize)};
    // The returns count from 1 to 5 over these five racks, so each record can be recognised by its
    // figures after an import.
    records.push_back(RackOrAgentStatistic(1, 1, PackQP2Date(2000, 1, 1), 10, 1));
    records.push_back(RackOrAgentStatistic(1, 1, PackQP2Date(2000, 1, 2), 10, 2));
    records.push_back(RackOrAgentStatistic(1, 1, PackQP2Date(2024, 1, 15), 10, 3));
    records.push_back(RackOrAgentStatistic(1, 0, june, 10, 4));
    records.push_back(RackOrAgentStatistic(1, 7, june, 10, 5));
    records.push_back(RackOrAgentStatistic(2, 1, june, 20, 3));
    records.push_back(RackOrAgentStatistic(2, 5, june, 20, 3));
    records.push_back(ContractorStatistic(0, june, 0));
    records.push_back(ContractorStatistic(1, june, PackQP2Date(1850, 6, 1)));
    records.push_back(ContractorStatistic(1, june, PackQP2Date(2023, 6, 15)));
    records.push_back(ContractorStatistic(999, june, 0));
    records.push_back(RouteStatistic(1, june));
    records.push_back(RouteStatistic(995, june));
    records.push_back(RouteStatistic(12, june));
    records.push_back(Statistic(5, 1, june));
    TQP2Record deleted = RackOrAgentStatistic(1, 2, june, 10, 0);
    // A nonzero number in the first four bytes marks a record as deleted. The rest is valid, so
    // the mark alone sets it apart.
    PutInt32(deleted, 0, 1);
    records.push_back(deleted);
    for (int i = 0; i < statistics; ++i) {
        // Years run from 2000 to 2023 and days from 2 to 28, so each date exists and lies before
        // the last close. For example, i = 400 gives 24 March 2001.
        const std::int32_t date = MadeUpDate(i);
        // The remainder picks the kind and i / 4 the carrier, so carriers change only after a
        // round of four. For i = 6 the remainder is 2 and 6 / 4 % 3 is 1, which gives route 2.
        // Only numbers with a master record are used.
        switch (i % 4) {
        case 0: records.push_back(RackOrAgentStatistic(1, 1 + i / 4 % 2, date, 10 + i % 7, i % 3)); break;
        case 1: records.push_back(RackOrAgentStatistic(2, 1 + i / 4 % 2, date, 20 + i % 9, i % 4)); break;
        case 2: records.push_back(RouteStatistic(1 + i / 4 % 3, date)); break;
        default: records.push_back(ContractorStatistic(1, date, 0)); break;
        }
    }
    return records;
}

// The planted records belong to subscribers 0 to 2; made-up subscribers start at 8, as in the
// address file.
std::vector<TQP2Record> IncomeTransactions(int addresses, int income)
{
    std::vector<TQP2Record> records {Blank(qp2::kIncomeTranSize)};
    records.push_back(Income(1, PackQP2Date(2000, 1, 1), 1.00));
    records.push_back(Income(1, PackQP2Date(2000, 1, 2), 2.00));
    TQP2Record march = Income(1, PackQP2Date(2004, 3, 15), 12.345678);
    // Replaces the "Monthly" that Income wrote into the same slot.
    PutShortString(march, 113, "March", 10);
    PutByte(march, 124, 1);
    records.push_back(march);
    records.push_back(Income(1, PackQP2Date(2004, 13, 10), 3.00));
    records.push_back(Income(2, PackQP2Date(1999, 12, 1), 4.00));
    records.push_back(Income(2, PackQP2Date(2023, 5, 1), 5.00));
    records.push_back(Income(0, PackQP2Date(2023, 5, 1), 6.00));
    TQP2Record deleted = Income(1, PackQP2Date(2023, 5, 1), 7.00);
    PutInt32(deleted, 0, 1);
    records.push_back(deleted);
    const int madeUp = addresses - 7;
    // With 7 addresses there are no made-up subscribers, so `income` has no effect. The return
    // also keeps i % madeUp below from dividing by zero.
    if (madeUp <= 0) return records;
    for (int n = 8; n <= addresses; ++n) records.push_back(Income(n, PackQP2Date(2023, 1 + n % 12, 1), 8.50));
    // Spreads the records over the made-up subscribers and over 2001 to 2022, with days up to 28
    // so that each date exists. With 20 addresses, i = 30 goes to subscriber 12 on 3 July 2003.
    for (int i = 0; i < income; ++i)
        records.push_back(Income(8 + i % madeUp, PackQP2Date(2001 + i / 12 % 22, 1 + i % 12, 1 + i % 28), 8.50));
    return records;
}

// Unlike statistics and income, this file has no blank record 0: the first insert is the first
// record.
std::vector<TQP2Record> Inserts()
{
    std::vector<TQP2Record> records;
    records.push_back(Insert("Sunday Flyer", true, "1.25 oz", 2));
    records.push_back(Insert("Coupons", false, "1.2.5", 1));
    TQP2Record firstEmpty = Insert("No first route", true, "2", 0);
    // Fills the second entry, at 28, while the first stays empty. Reading that stops at the first
    // empty entry would miss it.
    PutShortString(firstEmpty, 17 + 11, "R2", 5);
    records.push_back(firstEmpty);
    records.push_back(Insert("Every\xF9Route", true, "oz", 234));
    TQP2Record damaged = Insert("Damaged", true, "1", 1);
    // Overwrites the length byte of the name with 16, one more than the slot can hold.
    PutByte(damaged, 0, 16);
    records.push_back(damaged);
    return records;
}

std::vector<TQP2Record> BundleRoutes()
{
    // Numbers starting again at 1 begin the second set, so the order of the records matters.
    // "Al\x01" and "Driver" are separate literals because D is a hex digit and would otherwise be
    // read as part of the escape.
    return {
        RouteRecord(1, "Al\x01" "Driver", {"A012", "D0O7", "R105", "", "R001"}),
        RouteRecord(2, "Bea Driver", {"A001", "D001", "A001"}),
        RouteRecord(1, "Cy Driver", {"R002"}),
        RouteRecord(2, "Dee Driver", {"D002"}),
        RouteRecord(3, "No drops", {}),
    };
}

// Uses the record form of the bundle routes, with the members in the place of the drops.
std::vector<TQP2Record> StatisticsDistricts()
{
    return {
        RouteRecord(1, "North\x01Side", {"A001", "D001", "R001", "R001"}),
        RouteRecord(2, "South", {"", "A002"}),
        RouteRecord(3, "East", {"X999", "D0O2"}),
    };
}

std::vector<TQP2Record> Messages()
{
    // One record holds all messages as lines of 97 bytes, ten lines to a message. Lines left out
    // stay empty.
    TQP2Record r = Blank(qp2::kMessageSize);
    auto line = [&r](int n, const std::string& text) {
        PutShortString(r, static_cast<std::size_t>(n - 1) * 97, text, 96);
    };
    line(1, "Your subscription is about to expire.");
    line(2, "Please renew today.");
    line(11, "Second notice: your subscription has expired.");
    line(31, "Final notice: renew now to keep your paper.");
    line(61, "Welcome to the Daily Herald!");
    line(121, "A gift subscription has been started for you.");
    for (int message : {4, 5, 6}) line(121 + 10 * (message - 1), "Gift message " + std::to_string(message));
    return {r};
}
