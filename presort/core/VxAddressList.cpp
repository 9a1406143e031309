// Parsing and completion of the presort address records.
#include "presort/core/VxAddressList.h"

#include <algorithm>
#include <cstdlib>

#include "presort/core/VxOptionRecord.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/VxSortFlags.h"

using vxrt::Trim;
using vxrt::TrimRight;

namespace {

// The switches of an engine that has no [Sorting Flags] record yet.
const TVxSortFlags& FlagsOrDefault(const TVxPostalSortOptionsList& options) {
    // The result is a reference, so the fallback has to outlive the call; one static object with
    // default switches serves all calls.
    static const TVxSortFlags none;
    return options.CurrentSortFlags() ? *options.CurrentSortFlags() : none;
}

// An empty text passes too, so the callers test the length beside it: 4 for the ZIP+4, 5 for the
// ZIP.
bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// CheckForeign compares whole names with the trimmed, upper-cased country text, so a name added
// here must be in capitals.
struct CountryRule {
    const char* Zip;
    std::initializer_list<const char*> Countries;
};

// Later rules override earlier ones.
const CountryRule CountryRules[] = {
    {"ZZZZX", {"MEXICO"}},
    {"ZZZZZ", {"ANDORRA", "BELGIUM", "DENMARK", "FAROE ISLANDS", "FINLAND", "FRANCE", "GERMANY", "GIBRALTAR",
               "GREAT BRITAIN", "GREECE", "GREENLAND", "ICELAND", "IRELAND", "ISRAEL", "ITALY", "LIECHTENSTEIN",
               "LUXEMBOURG", "MONACO", "NETHERLANDS", "N IRELAND", "NORWAY", "PORTUGAL", "SAN MARINO", "SPAIN",
               "SWEDEN", "SWITZERLAND", "VATICAN CITY"}},
    {"ZZZZW", {"AUSTRAILIA", "JAPAN", "NEW ZEALAND"}},
    {"ZZZZU", {"MARSHALL ISLANDS", "MICRONESIA"}},
};

// The empty text is in the list, so a blank country counts as domestic.
const char* const DomesticCountries[] = {"", "USA", "U.S.A.", "U. S. A.", "UNITED STATES", "US", "U.S.", "U. S."};

}  // namespace

void TVxAddressList::ParseRecord(std::string_view text) {
    const TVxColumnReader r(text, 12);
    const TVxSortFlags& flags = FlagsOrDefault(*ctx_.OptionsList);
    TVxAddress a;
    a.AddressId = r.StrictInt(1, 6);
    a.Name = r.RightTrimmedView(8, 42);
    a.AddressLine = r.RightTrimmedView(44, 88);
    a.Zip = r.RightTrimmedView(90, 94);
    const std::string_view zip4 = vxrt::TrimView(r.Text(96, 99));
    // Anything but four digits is dropped whole, because CompleteAddress turns a ZIP+4 that is not
    // empty into a number.
    a.Zip4 = zip4.size() == 4 && AllDigits(zip4) ? zip4 : std::string_view();
    a.DeliveryPoint = r.RightTrimmedView(101, 102);
    if (a.DeliveryPoint.Length() < 2) a.DeliveryPoint = "";
    a.CarrierRoute = r.RightTrimmedView(104, 107);
    if (a.CarrierRoute.Length() < 4) a.CarrierRoute = "";
    // The copies are taken before CompleteAddress, which may put a foreign code into the ZIP and
    // blank the other fields. Its LettersAutomation test reads the copies, so it judges the record
    // as it came.
    a.ZipAsRead = a.Zip.View();
    a.Zip4AsRead = a.Zip4.View();
    a.DeliveryPointAsRead = a.DeliveryPoint.View();
    a.CarrierRouteAsRead = a.CarrierRoute.View();
    std::int32_t number = 0;
    a.WalkSequence = vxrt::TryStrToInt(vxrt::BlanksToZeros(r.Text(109, 113)), number) ? number : 0;
    // Blanks are tested first because BlanksToZeros would make "0000" of them, which reads as lot
    // 0, while -1 is the mark for no lot.
    if (r.Text(115, 118) == "    ") {
        a.LotNumber = -1;
        a.LotDirection = ' ';
    } else {
        a.LotNumber = vxrt::TryStrToInt(vxrt::BlanksToZeros(r.Text(115, 118)), number) ? number : -1;
        a.LotDirection = r.Char(121);
    }
    a.Copies = r.StrictInt(123, 126);
    a.InCounty = r.Char(128) == 'Y';
    a.Country = r.RightTrimmedView(130, 159);
    a.PaidStatus = r.Char(161);
    a.ShopperCarrierId = r.Text(163, 165);
    if (flags.PassFullAddress) {
        a.Name2 = r.TrimmedView(167, 196);
        a.Address1 = r.TrimmedView(198, 227);
        a.Address2 = r.TrimmedView(229, 258);
        a.City = r.TrimmedView(260, 279);
        a.State = r.TrimmedView(281, 282);
        a.RenewalDate = r.TrimmedView(284, 293);
        a.CountyCode = r.TrimmedView(310, 314);
    }
    a.Residential = r.Upper(316) == 'Y';
    if (flags.UsesInserts) {
        a.SubListNumber = vxrt::StrToInt(r.TrimmedView(295, 300));
        a.RouteInsertId = vxrt::StrToInt(r.TrimmedView(302, 304));
        a.ZipInsertId = vxrt::StrToInt(r.TrimmedView(306, 308));
        a.ListNumber = vxrt::StrToInt(r.TrimmedView(318, 327));
    } else {
        // A mailing without inserts is one list: the list of the sort.
        a.ListNumber = flags.ListNumber;
    }
    // Completion comes first so that the extra pieces of ExpandCopies carry the completed fields.
    // The count goes by magnitude: -3 files three pieces, 0 and 1 file one.
    CompleteAddress(a);
    if (std::abs(static_cast<std::int64_t>(a.Copies)) >= 2) {
        ExpandCopies(a);
    } else {
        MakeRoomFor(1);
        Items.push_back(a);
    }
}

// The address array grows eight-fold, not two-fold: a million addresses are
// moved a few times instead of at every doubling, and far less fresh memory
// is faulted in. Room that is never written costs no memory.
void TVxAddressList::MakeRoomFor(std::size_t more) {
    // When single pieces are filed, the room goes from 131072 to 1048576 places. Growing moves the
    // addresses, so a reference into Items must not be used after this call.
    const std::size_t needed = Items.size() + more;
    if (needed > Items.capacity()) Items.reserve(std::max({needed, Items.capacity() * 8, std::size_t(1) << 17}));
}

void TVxAddressList::CompleteAddress(TVxAddress& a) {
    ctx_.OptionsList->PrepareIfNeeded();
    const TVxSortFlags& flags = FlagsOrDefault(*ctx_.OptionsList);
    const TVxPostalSortRules& rules = *ctx_.SortRules;
    a.SequenceKind = "";
    a.FirmMarker = " ";
    a.FirmBundleNumber = 0;
    a.Parsed = 1;
    a.PieceKind = 1;
    a.LettersAutomation = rules.Shape == 1 && flags.Automation && a.ZipAsRead.Length() == 5 &&
                          a.Zip4AsRead.Length() == 4 && a.DeliveryPointAsRead.Length() == 2;
    std::int32_t deliveryPoint = a.DeliveryPoint.Empty() ? 0 : vxrt::StrToInt(a.DeliveryPoint.View());
    // Below, 0 means that the field is missing. "00" and "0000" are present but convert to 0, so
    // they are set to 1; the two numbers serve no other purpose.
    if (a.DeliveryPoint == "00") deliveryPoint = 1;
    std::int32_t plus4 = a.Zip4.Empty() ? 0 : vxrt::StrToInt(a.Zip4.View());
    if (a.Zip4 == "0000") plus4 = 1;
    if (a.Zip4.Empty()) {
        a.CarrierRoute = "";
        a.WalkSequence = 0;
        a.LotNumber = -1;
        a.LotDirection = ' ';
    }
    // A lot needs both parts. A piece with ZIP+4 "1234" and no delivery point loses its lot but
    // keeps its walk sequence.
    if (deliveryPoint == 0 || plus4 == 0) {
        a.LotNumber = -1;
        a.LotDirection = ' ';
    }
    // Four blanks, not an empty text, and they also replace the empty route set above. OrderedKey
    // tells the two apart, so a mix would split a route in the orderings.
    if (!flags.UseEcrRates || (rules.MailClass == 2 && rules.Shape == 0 && !flags.Machinable)) a.CarrierRoute = "    ";
    CheckForeign(a, a.Country.View());
    // Tests for the code that CheckForeign may just have set. It must run before the entry record
    // lookup, which uses the sublist number changed here.
    if (a.Zip >= "ZZZZT" && a.Zip <= "ZZZZZ") {
        a.Zip4 = a.DeliveryPoint = a.CarrierRoute = "";
        a.SubListNumber = 32767;
        a.InsertId = a.RouteInsertId = a.ZipInsertId = 0;
    }
    a.EntryRecordNumber = a.SubListNumber == 0 ? 0 : ctx_.OptionsList->GetSubListEntryNumber(a.SubListNumber);
    if (rules.MailClass == 1) {
        const std::string office =
            Trim(flags.InCountyPostOffice.View()).empty() ? flags.EntryZip.Str() : flags.InCountyPostOffice.Str();
        // Without county codes a "Y" from the record stands, and just the other pieces are looked
        // up, unless the mailing is presorted. With county codes the result replaces the record's
        // mark, even a "Y".
        if (!a.InCounty && !flags.UseCountyCodes && !rules.PreSorted)
            a.InCounty = ctx_.PostalTables->SameText6Group(a.Zip.View(), office);
        if (flags.UseCountyCodes) a.InCounty = IsInCounty(a.Zip.View(), a.CountyCode.View(), office);
    }
}

void TVxAddressList::CheckForeign(TVxAddress& a, std::string_view countryText) {
    const std::string country = vxrt::UpperCase(Trim(countryText));
    const std::string_view zip = a.Zip.View();
    const bool usCountry = std::find(std::begin(DomesticCountries), std::end(DomesticCountries), country) !=
                           std::end(DomesticCountries);
    // A domestic country name is not enough: a ZIP that is not five digits or has no table record
    // makes the piece foreign, with "ZZZZV" if nothing below fits better.
    if (usCountry && zip.size() == 5 && AllDigits(zip) && ctx_.PostalTables->HasZipRecord(zip)) return;
    HasForeign = true;
    std::string code = "ZZZZV";
    // Letter, digit, letter, as in "K1A", is enough even with a blank country. The country rules
    // still come after it: "K1A" with GERMANY ends as "ZZZZZ".
    if ((zip.size() >= 3 && IsLetter(zip[0]) && zip[1] >= '0' && zip[1] <= '9' && IsLetter(zip[2])) || country == "CANADA")
        code = "ZZZZY";
    for (const CountryRule& rule : CountryRules)
        for (const char* name : rule.Countries)
            if (country == name) code = rule.Zip;
    a.Zip = code;
}

void TVxAddressList::ExpandCopies(TVxAddress& a) {
    const std::int64_t n = std::abs(static_cast<std::int64_t>(a.Copies));
    // With a minimum of 4, five copies become five pieces of kind 2 under one new bundle number,
    // while three copies become three separate pieces of kind 1.
    if (n >= FlagsOrDefault(*ctx_.OptionsList).FirmBundleMinimum) {
        ++FirmCount;
        a.PieceKind = 2;
        a.FirmMarker = "F";
        a.FirmBundleNumber = FirmCount;
    } else {
        a.PieceKind = 1;
        a.FirmMarker = "";
        a.FirmBundleNumber = 0;
    }
    // Of n pieces, n - 1 are filed with Residential off and the last keeps the address's own
    // value, so one address counts as residential at most once. The count must be at least 1 here.
    TVxAddress copy = a;
    copy.Residential = false;
    MakeRoomFor(static_cast<std::size_t>(n));
    Items.insert(Items.end(), static_cast<std::size_t>(n - 1), copy);
    Items.push_back(a);
}

bool TVxAddressList::IsInCounty(std::string_view zip, std::string_view countyCode, std::string_view officeZip) {
    // The comparison is by text, so foreign codes such as "ZZZZV" and an empty ZIP both fall
    // outside the range.
    if (zip < "00000" || zip > "99999") return false;
    const TVxPostalTables& tables = *ctx_.PostalTables;
    // A missing office, ZIP or county code gets a text of its own, "1", "2" or "3", so two missing
    // values do not match each other.
    const std::string office = Trim(officeZip).size() == 5 ? tables.GetText6ByNumber(officeZip) : "1";
    const std::string zipCounty = Trim(zip).size() == 5 ? tables.GetText6ByNumber(zip) : "2";
    const std::string code = Trim(countyCode).size() == 5 ? std::string(countyCode) : "3";
    if (office == code || zipCounty == office) return true;
    ctx_.OptionsList->PrepareIfNeeded();
    return ctx_.OptionsList->IsExtraInCountyZip(zip);
}
