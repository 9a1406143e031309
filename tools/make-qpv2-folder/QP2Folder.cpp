// Writes a QPv2 folder (see QP2Folder.h).
#include "tools/make-qpv2-folder/QP2Folder.h"

#include "base/VxException.h"
#include "import/files/QP2Encodings.h"
#include "import/files/QP2Layouts.h"
#include "tools/make-qpv2-folder/QP2DataFiles.h"
#include "tools/make-qpv2-folder/ListInfoFiles.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A small deterministic generator (the same seed, the same folder).
class TDraw {
public:
    // The multiplier is odd, so different seeds always give different starting states, and
    // neighbouring seeds, as the two lists use, start far apart. Overflow wraps, as defined for
    // unsigned numbers.
    explicit TDraw(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    // A linear congruential step modulo 2^32. The low bits of such a generator repeat quickly (the
    // lowest just alternates), so they are dropped, leaving a number of 24 bits.
    std::uint32_t Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Gives 0 to n - 1. n must be positive, since 0 would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    // Each draw advances this state, so an added or removed draw changes all made-up data after it
    // in the same list.
    std::uint32_t state_;
};

// The file is written whole while holding an exclusive lock, so an import
// reading it at the same time is kept out.
void WriteFile(const std::string& path, const std::vector<TQP2Record>& records)
{
    // O_TRUNC drops the content of an earlier run, which could be longer than the new one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw EVxException("Unable to write " + path);
    ::flock(fd, LOCK_EX);
    // Records are written back to back without separators, so a record is found by its number
    // times the record size. The records of one file must therefore be equally long unless the
    // file holds just one.
    for (const TQP2Record& record : records) {
        std::size_t done = 0;
        // write may take fewer bytes than asked for; the loop goes on after those already written.
        while (done < record.size()) {
            const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
            // The descriptor is closed before raising, which also gives up the lock.
            if (n <= 0) {
                ::close(fd);
                throw EVxException("Unable to write " + path);
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}

TQP2Record Blank(std::size_t size) { return TQP2Record(size, '\0'); }

// ---- general information and list configuration ----

struct TTermSpec {
    // The defaults let a caller write {} for an unused term, and the name is then an empty text
    // instead of a null pointer.
    const char* name = "";
    int length = 0;
    double rate = 0;
    double tax = 0;
};

// Writes one rate: its name, seven day bytes and four terms. Bit 0 of `days` is Monday and bit 6
// Sunday, so 0x60 sets the last two bytes, for the weekend. Unused terms are written as well, as
// empty names and zeros.
void PutRateEntry(TQP2Record& r, std::size_t entry, const char* name, const std::array<TTermSpec, 4>& terms,
                  unsigned days)
{
    PutShortString(r, entry, name, qp2::kRateNameMax);
    for (std::size_t d = 0; d < 7; ++d) PutByte(r, entry + qp2::kRateDaysOffset + d, (days >> d) & 1u);
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t term = entry + qp2::kRateTermOffset + qp2::kRateTermSize * k;
        PutShortString(r, term, terms[k].name, qp2::kTermNameMax);
        PutUInt16(r, term + qp2::kTermLengthOffset, static_cast<std::uint16_t>(terms[k].length));
        PutDouble(r, term + qp2::kTermRateOffset, terms[k].rate);
        PutReal48(r, term + qp2::kTermTaxOffset, terms[k].tax);
    }
}

// Rate numbers count from 1, so rate 1 lies directly at the table's start.
std::size_t BaseEntry(int n) { return qp2::kRateTableOffset + static_cast<std::size_t>(n - 1) * qp2::kRateEntrySize; }

// Builds the base of the gifl record; PutGeneralListInfo adds the list set-up later. Rate 3 is
// left blank, so the rates in use are 1, 2 and 4.
TQP2Record GeneralInfo()
{
    TQP2Record r = Blank(qp2::kGeneralInfoSize);
    // Terms with a zero rate between priced ones: the import packs them.
    PutRateEntry(r, BaseEntry(1), "Daily", {{{"A", 13, 0, 0}, {"B", 26, 5.00, 0.31}, {"C", 0, 0, 0}, {"D", 48, 3.00, 0}}},
                 0x7F);
    PutRateEntry(r, BaseEntry(2), "Weekend", {{{"3 months", 13, 19.50, 1.22}, {"6 months", 26, 39.00, 2.44},
                                               {"1 year", 48, 78.00, 4.88}, {"", 0, 0, 0}}},
                 0x60);
    PutRateEntry(r, BaseEntry(4), "Sunday", {{{"1 year", 48, 52.00, 0}, {"", 0, 0, 0}, {"", 0, 0, 0}, {"", 0, 0, 0}}},
                 0x40);
    PutByte(r, qp2::kIncomeSwitchOffset, 1);
    PutByte(r, qp2::kTaxDistrictFlagOffset, 1);
    PutShortString(r, qp2::kVersionOffset, "2.A6.03.23", qp2::kVersionMaxLength);
    return r;
}

TQP2Record ListConfig()
{
    TQP2Record r = Blank(qp2::kListConfigSize);
    PutInt32(r, qp2::kLastCloseDateOffset, PackQP2Date(2024, 1, 8));
    // Field k gets type k + 1, so the six types each occur once. PutUserFields writes its values
    // in the same order; change both together.
    const char* titles[] = {"Reference", "Joined", "Deposit", "Work phone", "Copies", "Gift"};
    for (std::size_t k = 0; k < 6; ++k) {
        PutShortString(r, qp2::kUserFieldTitleOffset + qp2::kUserFieldTitleSize * k, titles[k], 15);
        PutByte(r, qp2::kUserFieldTypeOffset + k, static_cast<std::uint8_t>(k + 1));
    }
    return r;
}

TQP2Record PromoRates()
{
    TQP2Record r = Blank(qp2::kPromoRateFileSize);
    // This file holds rate entries alone, so they count from offset 0 and not from
    // kRateTableOffset as in BaseEntry.
    auto entry = [](int n) { return static_cast<std::size_t>(n - 1) * qp2::kRateEntrySize; };
    PutRateEntry(r, entry(1), "Never", {{{"1 year", 48, 10.00, 0}, {}, {}, {}}}, 0x7F);
    PutRateEntry(r, entry(2), "Intro", {{{"Long", 60, 612.50, 75.00}, {"", 0, 0, 0}, {}, {}}}, 0x7F);
    PutRateEntry(r, entry(3), "Unpriced", {{{"Free", 4, 0, 0}, {"Odd", 4, 999.99, 0}, {}, {}}}, 0x7F);
    return r;
}

// ---- carriers ----

TQP2Record Carrier(int kind, int number, const std::string& name)
{
    // Kind (179) and number (4) together identify a carrier. The bytes after 179 have a different
    // layout for each kind and are filled by Carriers().
    TQP2Record r = Blank(qp2::kCarrierSize);
    PutUInt16(r, 4, static_cast<std::uint16_t>(number));
    PutUInt16(r, 8, static_cast<std::uint16_t>(3));
    PutByte(r, 10, 2);
    PutByte(r, 12, 1);
    PutShortString(r, 13, name, 30);
    PutShortString(r, 44, std::to_string(number) + " Depot Rd", 30);
    PutShortString(r, 106, "Springfield", 20);
    PutShortString(r, 127, "IL", 2);
    PutShortString(r, 130, "62701", 10);
    PutShortString(r, 147, "Front door", 30);
    PutByte(r, 178, 1);
    PutByte(r, 179, static_cast<std::uint8_t>(kind));
    return r;
}

// Builds a blank record 0, usable carriers of the four kinds and cases that are irregular on
// purpose. Numbers repeat across kinds: rack 1, agent 1, contractor 1 and route 1 are four
// different carriers.
std::vector<TQP2Record> Carriers()
{
    std::vector<TQP2Record> records {Blank(qp2::kCarrierSize)};
    TQP2Record rack = Carrier(1, 1, "Corner\xF9Store");
    // A rack has one 8-byte entry per day, with the quantity at 0 and the price at 2. Only the
    // entries for days 1 and 2 are filled, and only day 1 has a price.
    PutInt16(rack, 180 + 8 * 1, 12);
    PutInt16(rack, 180 + 8 * 2, 15);
    PutReal48(rack, 180 + 8 * 1 + 2, 0.35);
    records.push_back(rack);
    records.push_back(Carrier(1, 2, "Station\xF9Rack"));
    // Same kind and number as the record before it, to plant a duplicate key.
    records.push_back(Carrier(1, 2, "Duplicate\xF9Rack"));
    // The text is joined from pieces because a hex escape takes in all hex digits after it:
    // "\x10Al" would swallow the A, and "\xF9Dealer" the D and e.
    TQP2Record agent = Carrier(2, 1, std::string("Mr\x10") + "Al\xF9" "Dealer");
    PutReal48(agent, 141, 5551234567.0);
    // An agent has 10-byte day entries: 20 + d at the start and d at byte 8, so each day can be
    // told from the others.
    for (std::size_t d = 0; d < 7; ++d) {
        PutInt16(agent, 180 + 10 * d, static_cast<std::int16_t>(20 + d));
        PutInt16(agent, 180 + 10 * d + 8, static_cast<std::int16_t>(d));
    }
    // The two amounts are one cent apart, on either side of 100,000.
    PutDouble(agent, 250, 99999.99);
    PutDouble(agent, 282, 100000.00);
    records.push_back(agent);
    records.push_back(Carrier(2, 2, "Second\xF9" "Dealer"));
    TQP2Record contractor = Carrier(3, 1, std::string("Dr\x10") + "Acme Delivery\x11Inc");
    PutByte(contractor, 12, 2);
    PutDouble(contractor, 181, 12.5);
    // Entries here are 9 bytes apart; this one is the fifteenth, at 307, and those between stay
    // zero.
    PutDouble(contractor, 181 + 9 * 14, 7.25);
    records.push_back(contractor);
    records.push_back(Carrier(3, 999, "Reserved"));
    // Statistics and made-up addresses use route numbers 1 to 3, so these three must exist.
    for (int route = 1; route <= 3; ++route) {
        TQP2Record r = Carrier(4, route, "Route " + std::to_string(route));
        PutUInt16(r, 6, 1);
        PutShortString(r, 147, "  A   B\t", 30);
        for (std::size_t d = 0; d < 7; ++d) {
            // Route and day can be read off the quantity: route 2 on day 3 has 123.
            PutInt16(r, 180 + 22 * d, static_cast<std::int16_t>(100 + route * 10 + d));
            PutReal48(r, 180 + 22 * d + 2, 0.25);
            PutInt16(r, 180 + 22 * d + 14, static_cast<std::int16_t>(d));
        }
        records.push_back(r);
    }
    // From here on the records have special numbers, an unknown kind, number 0 or a deletion mark.
    records.push_back(Carrier(4, 995, "Mail"));
    records.push_back(Carrier(2, 1001, "Too\xF9High"));
    records.push_back(Carrier(5, 7, "Unknown kind"));
    records.push_back(Carrier(1, 0, "No number"));
    TQP2Record deleted = Carrier(1, 5, "Deleted");
    PutInt32(deleted, 0, 1);
    records.push_back(deleted);
    return records;
}

// ---- addresses ----

const char* const kFirst[] = {"Mary", "James", "Linda", "Robert", "Susan", "Michael", "Karen", "David"};
const char* const kLast[] = {"Miller", "Garcia", "Brown", "Davis", "Wilson", "Moore", "Taylor", "Clark"};
// Addresses() draws from 6 streets and from 8 first and 8 last names with the counts written out.
// Shortening a list without changing its count would read past the end, and added entries would
// never be drawn.
const char* const kStreets[] = {"Main St", "Oak Ave", "Elm St", "Lake Rd", "Hill Dr", "Park Pl"};

// Fills an address with common default values, which the callers then overwrite where a case needs
// it. Without a city the state stays empty too, so an address can be left entirely blank.
TQP2Record Address(const std::string& name, const std::string& line1, const std::string& city, const std::string& zip)
{
    TQP2Record r = Blank(qp2::kAddressSize);
    PutByte(r, 4, 1);
    PutShortString(r, 5, name, 30);
    PutShortString(r, 67, line1, 30);
    PutShortString(r, 129, city, 20);
    PutShortString(r, 150, city.empty() ? "" : "IL", 2);
    PutShortString(r, 153, zip, 10);
    PutShortString(r, 180, "C001", 4);
    PutByte(r, 194, 2);
    PutByte(r, 195, 1);
    PutByte(r, 196, 1);
    PutByte(r, 197, 1);
    PutByte(r, 198, 1);
    PutInt32(r, 224, PackQP2Date(2020, 5, 4));
    PutInt32(r, 285, PackQP2Date(2020, 5, 4));
    PutByte(r, 276, 1);
    PutByte(r, 289, 2);
    return r;
}

// Six values 13 bytes apart, each stored in the form its type from ListConfig calls for: text,
// date, double, two 6-byte reals and a byte.
void PutUserFields(TQP2Record& r)
{
    PutShortString(r, 293, "REF-1", 12);
    PutInt32(r, 293 + 13, PackQP2Date(2004, 3, 15));
    PutDouble(r, 293 + 26, 12.5);
    PutReal48(r, 293 + 39, 2175550123.0);
    PutReal48(r, 293 + 52, 3);
    PutByte(r, 293 + 65, 1);
}

// An address has no number of its own in the record: its position is its number. Record 0 is
// blank, 1 to 7 are planted, and the rest are drawn. Auxiliary and income records refer to these
// positions, so inserting a planted address would shift their meaning.
std::vector<TQP2Record> Addresses(int count, TDraw& draw)
{
    std::vector<TQP2Record> records {Blank(qp2::kAddressSize)};
    // The control bytes divide the name: 10 (hex) follows the title, F9 stands between first and
    // last name, and 11 precedes the suffix.
    TQP2Record first = Address(std::string("Mr\x10") + "John\xF9Smith\x11Jr", "12 Main St", "Springfield", "62701");
    PutShortString(first, 36, "c/o Herald", 30);
    PutReal48(first, 188, 2175550100.0);
    PutUInt16(first, 199, 1);
    PutInt16(first, 201, 4);
    PutUInt16(first, 205, 12);
    PutUInt16(first, 262, 995);
    // 2003 was no leap year, so this day doesn't exist.
    PutInt32(first, 220, PackQP2Date(2003, 2, 29));
    PutShortString(first, 242, "D01", 5);
    PutShortString(first, 248, "0625", 6);
    PutShortString(first, 209, "123", 3);
    PutUserFields(first);
    records.push_back(first);
    TQP2Record deleted = Address("Gone\xF9" "Away", "1 Old Rd", "Springfield", "62701");
    // The deletion mark is -1 here and 1 in the carrier file, so both signs occur.
    PutInt32(deleted, 0, -1);
    records.push_back(deleted);
    records.push_back(Address("!@#$%^&*()_+", "2 Old Rd", "Springfield", "62701"));
    // Address 4 has nothing but spaces in its first line; address 5, next, has nothing but a ZIP.
    records.push_back(Address("", "  ", "", ""));
    records.push_back(Address("", "", "", "62702"));
    TQP2Record company = Address(std::string("Dr\x10") + "Acme Widgets\x11Inc", "5 Factory Ln", "Springfield", "62703");
    PutByte(company, 4, 2);
    PutByte(company, 198, 0);
    records.push_back(company);
    TQP2Record seventh = Address("Pat\xF9Jones", "7 Elm St", "Springfield", "62704");
    PutByte(seventh, 4, 0);
    PutByte(seventh, 197, 6);
    PutUInt16(seventh, 199, 995);
    // Sets bits 0 and 29. The shift is done unsigned and the result still fits a signed 32-bit
    // number.
    PutInt32(seventh, 232, static_cast<std::int32_t>(1u | (1u << 29)));
    PutShortString(seventh, 213, "0012", 4);
    PutByte(seventh, 218, 'D');
    PutByte(seventh, 276, 0);
    records.push_back(seventh);
    // Made-up addresses get ZIPs 62701 to 62720, routes 1 to 3 and dates in 2024 or 2025 with days
    // up to 28, so that each date exists.
    for (int n = 8; n <= count; ++n) {
        const std::string name = std::string(kFirst[draw.Below(8)]) + "\xF9" + kLast[draw.Below(8)];
        TQP2Record r = Address(name, std::to_string(1 + draw.Below(9000)) + " " + kStreets[draw.Below(6)],
                               "Springfield", std::to_string(62701 + draw.Below(20)));
        PutUInt16(r, 199, static_cast<std::uint16_t>(1 + draw.Below(3)));
        PutInt16(r, 201, static_cast<std::int16_t>(draw.Below(500)));
        PutInt32(r, 220, PackQP2Date(2024 + draw.Below(2), 1 + draw.Below(12), 1 + draw.Below(28)));
        PutShortString(r, 248, "0625", 6);
        records.push_back(r);
    }
    return records;
}

// ---- auxiliary addresses ----

TQP2Record Auxiliary(int address, int kind)
{
    // The part common to all kinds: the address number at 4, which alone ties the record to its
    // subscriber, and the kind at 9. What the other bytes mean depends on the kind.
    TQP2Record r = Blank(qp2::kAuxAddressSize);
    PutInt32(r, 4, address);
    PutByte(r, 9, static_cast<std::uint8_t>(kind));
    return r;
}

// Kind 1. An empty city also empties the ZIP, while the state is written as given; address 7 uses
// this to get a state and nothing else.
TQP2Record AlternateAddress(int address, const std::string& line1, const std::string& city, const std::string& state)
{
    TQP2Record r = Auxiliary(address, 1);
    PutShortString(r, 41, line1, 30);
    PutShortString(r, 103, city, 20);
    PutShortString(r, 124, state, 2);
    PutShortString(r, 127, city.empty() ? "" : "62701", 10);
    PutByte(r, 171, 1);
    PutByte(r, 172, 1);
    return r;
}

// Kind 2. The date goes into four places and the amount into two, so they always agree. A caller
// that changes one afterwards must change the others too.
TQP2Record Payment(int address, std::int32_t date, int code, double amount)
{
    TQP2Record r = Auxiliary(address, 2);
    PutInt32(r, 10, date);
    PutInt32(r, 14, date);
    PutByte(r, 18, static_cast<std::uint8_t>(code));
    PutShortString(r, 19, "Payment", 20);
    PutShortString(r, 40, "1001", 10);
    PutDouble(r, 51, amount);
    PutInt32(r, 59, date);
    PutShortString(r, 63, "JS", 2);
    PutDouble(r, 82, amount);
    PutInt16(r, 98, 52);
    PutInt32(r, 105, date);
    PutShortString(r, 123, "D01", 5);
    PutShortString(r, 129, "0625", 6);
    return r;
}

// Kind 3, always with part number 1 in byte 8. The memos with other part numbers are appended
// later by WriteListInfoFiles.
TQP2Record Memo(int address, int type, std::int32_t date, int route, const std::string& line1)
{
    TQP2Record r = Auxiliary(address, 3);
    PutByte(r, 8, 1);
    PutUInt16(r, 10, static_cast<std::uint16_t>(route));
    PutByte(r, 12, static_cast<std::uint8_t>(type));
    PutInt32(r, 13, date);
    PutShortString(r, 17, line1, 40);
    return r;
}

// Kind 4. An empty first line also empties city and state, but the ZIP stays, so address 6 gets a
// billing record with a name and ZIP only.
TQP2Record Billing(int address, const std::string& line1)
{
    TQP2Record r = Auxiliary(address, 4);
    PutShortString(r, 10, "Accounts", 30);
    PutShortString(r, 41, line1, 30);
    PutShortString(r, 103, line1.empty() ? "" : "Chicago", 20);
    PutShortString(r, 124, line1.empty() ? "" : "IL", 2);
    PutShortString(r, 127, "60601", 10);
    // 40000 is above the signed 16-bit maximum of 32767, so reading this field as signed would
    // give a negative number.
    PutUInt16(r, 159, 40000);
    PutReal48(r, 161, 3125550199.0);
    return r;
}

// Several records can belong to one address, tied to it only by number. The planted ones also
// cover addresses that are deleted (2) or nearly empty (5), and the made-up ones start at 8.
std::vector<TQP2Record> AuxiliaryAddresses(int count, TDraw& draw)
{
    // Two neighbouring days for payments that differ only in being before or after the turn to 2
    // January 2000.
    const std::int32_t day2 = PackQP2Date(2000, 1, 2), day1 = PackQP2Date(2000, 1, 1);
    std::vector<TQP2Record> records {Blank(qp2::kAuxAddressSize)};
    TQP2Record alternate = AlternateAddress(1, "PO Box 9", "Springfield", "IL");
    PutUInt16(alternate, 173, 12);
    PutShortString(alternate, 199, "0625", 6);
    PutShortString(alternate, 187, "0012", 4);
    PutByte(alternate, 192, 'A');
    records.push_back(alternate);
    records.push_back(Payment(1, day2, 2, 100000.00));
    records.push_back(Payment(1, day1, 2, 10.00));
    // The following payments share day and amount, so only the code tells them apart.
    records.push_back(Payment(1, day2, 33, 10.00));
    records.push_back(Payment(1, day2, 40, 10.00));
    records.push_back(Payment(1, day2, 34, 10.00));
    records.push_back(Payment(1, day2, 1, 10.00));
    TQP2Record paid = Payment(1, PackQP2Date(2023, 6, 1), 3, 25.00);
    PutDouble(paid, 74, 1.56);
    records.push_back(paid);
    records.push_back(Memo(1, 2, PackQP2Date(1999, 6, 1), 1, "Vacation stop"));
    records.push_back(Memo(1, 1, PackQP2Date(1999, 6, 1), 1, "START old"));
    records.push_back(Memo(1, 1, PackQP2Date(2023, 6, 1), 1000, "START route 1000"));
    records.push_back(Memo(1, 1, PackQP2Date(2023, 6, 2), 0, "Called"));
    records.push_back(Billing(1, "200 Lake Shore Dr"));
    records.push_back(AlternateAddress(2, "9 Nowhere", "Springfield", "IL"));
    records.push_back(AlternateAddress(7, "", "", "IL"));
    TQP2Record longCity = AlternateAddress(5, "", "", "");
    // The limit of 255 replaces the usual 20, so the 28 characters run past the city's slot into
    // the state at 124 and the ZIP at 127.
    PutShortString(longCity, 103, "Springfield Heights Township", 255);
    records.push_back(longCity);
    records.push_back(Billing(6, ""));
    records.push_back(Billing(3, "3 Somewhere"));
    // A kind that none of the builders above makes; only the common part is filled.
    records.push_back(Auxiliary(1, 5));
    // Each made-up address gets three records: a payment, a memo and, by its number, an alternate
    // address (even) or a billing address (odd).
    for (int n = 8; n <= count; ++n) {
        records.push_back(Payment(n, PackQP2Date(2023, 1 + draw.Below(12), 1 + draw.Below(28)), 2 + draw.Below(3),
                                  12.0 + draw.Below(40)));
        records.push_back(Memo(n, 1, PackQP2Date(2023, 1 + draw.Below(12), 1 + draw.Below(28)), 1 + draw.Below(3),
                               "START paid"));
        if (n % 2 == 0) records.push_back(AlternateAddress(n, "PO Box " + std::to_string(n), "Springfield", "IL"));
        else records.push_back(Billing(n, std::to_string(n) + " Office Park"));
    }
    return records;
}

// Name and code fill the 32 bytes exactly, 30 and 2, so this file has no room for length bytes and
// uses fixed texts.
TQP2Record ListIndexRecord(const std::string& name, const std::string& code)
{
    TQP2Record r = Blank(32);
    PutFixedText(r, 0, name, 30);
    PutFixedText(r, 30, code, 2);
    return r;
}

}  // namespace

// Makes WriteFile available to ListInfoFiles.cpp, so those files are written with the same lock
// and errors.
void WriteQP2File(const std::string& path, const std::vector<TQP2Record>& records) { WriteFile(path, records); }

// Writes the list index and then, for each list, its data files and its set-up. Files of the same
// names are replaced; others already in the folder stay. An error raises EVxException and leaves
// what was written up to then.
void MakeQP2Folder(const TQP2FolderOptions& options)
{
    if (options.Addresses < 7) throw EVxException("A QPv2 folder holds at least 7 addresses per list");
    // File names are appended to this text directly, so it must end with the separator.
    const std::string data = (fs::path(options.Folder) / "QPDATA").string() + "/";
    // With an error code the call doesn't throw, and a folder that already exists is no error.
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec) throw EVxException("Unable to make " + data + ": " + ec.message());
    // The codes here must match those of the loop below, which name the files of each list.
    WriteFile(data + "QPLIST.SYS", {ListIndexRecord("Daily Herald", "AA"), ListIndexRecord("Weekly Shopper", "AB")});
    std::uint32_t seed = options.Seed;
    for (const char* code : {"AA", "AB"}) {
        // Each list has its own generator, with the seed raised by one for the second. The planted
        // records are the same in both lists; the made-up people differ.
        TDraw draw(seed++);
        WriteFile(qp2::FileName(data, "gifl", code), {GeneralInfo()});
        WriteFile(qp2::FileName(data, "lcfg", code), {ListConfig()});
        WriteFile(qp2::FileName(data, "port", code), {PromoRates()});
        WriteFile(qp2::FileName(data, "cdra", code), Carriers());
        // Addresses and auxiliary addresses draw from the same generator one after the other, so
        // swapping the two lines would change the data of both.
        WriteFile(qp2::FileName(data, "addr", code), Addresses(options.Addresses, draw));
        WriteFile(qp2::FileName(data, "axad", code), AuxiliaryAddresses(options.Addresses, draw));
        WriteFile(qp2::FileName(data, "tcdr", code), CarrierStatistics(options.CarrierStatistics));
        WriteFile(qp2::FileName(data, "ictr", code), IncomeTransactions(options.Addresses, options.IncomeRecords));
        WriteFile(qp2::FileName(data, "isrt", code), Inserts());
        WriteFile(qp2::FileName(data, "rout", code), BundleRoutes());
        WriteFile(qp2::FileName(data, "dist", code), StatisticsDistricts());
        WriteFile(qp2::FileName(data, "mssg", code), Messages());
        // Has to come after the gifl, lcfg and axad files are written: it reads these back and
        // extends them, and writing them later would undo that.
        WriteListInfoFiles(data, code);
    }
}
