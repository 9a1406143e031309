// Keys of the sort orders of the container steps.
#include "presort/bundles/VxTableSortOrders.h"

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

using Rec = TVxPostalSortTableRec;
using Ctx = TVxPresortContext;

// A context without current sort flags counts as not combined, so the keys then carry real list
// numbers.
bool CombineLists(const Ctx& ctx) {
    const TVxSortFlags* flags = ctx.OptionsList->CurrentSortFlags();
    return flags && flags->CombineLists;
}

// Zero filling makes the byte comparison of keys agree with number order: 42 gives "00042", which
// sorts before "00100". A number of six digits or more is not cut, so it pushes the rest of its
// key to the right.
std::string Z5(std::int64_t n) { return ZeroFilled(n, 5); }
// Blanks sort below digits, so 12 ("      12") comes before 100 ("     100"). This lets numbers
// stand inside a tie text that is compared as bytes.
std::string B8(std::int64_t n) { return BlankFilled(n, 8); }

// List part: "00001" (the end marker "99999") when lists are combined, else the list number.
std::string L(const Ctx& ctx, const Rec& r) {
    // In combined mode the records tie on the list part and the next key part decides, while
    // "99999" still keeps the end marker behind them.
    if (CombineLists(ctx)) return IsEndMarker(r) ? "99999" : "00001";
    return Z5(r.ListNumber);
}

// Automation digit: only letters sort automation pieces apart.
std::string A(const Ctx& ctx, const Rec& r) { return r.AutomationFlag && ctx.SortRules->Shape == 1 ? "1" : "0"; }
// Unlike A, this ignores the shape, so flats get their automation digit too.
std::string AutoChar(const Rec& r) { return r.AutomationFlag ? "1" : "0"; }

// Number 0 or below means no destination and gives an empty text, which shortens the key and sorts
// ahead of a real code.
std::string Code(const Ctx& ctx, std::int32_t n) {
    return n > 0 ? std::string(vxrt::Copy(vxrt::Trim(ctx.PostalTables->GetDestinationPart2(n)), 1, 5)) : std::string();
}
std::string Code3(const Ctx& ctx, std::int32_t n) { return std::string(vxrt::Copy(Code(ctx, n), 1, 3)); }
std::string Zip3(const Rec& r) { return std::string(vxrt::Copy(r.Zip.View(), 1, 3)); }

// The override number of the record's ZIP in a special-container step, else its own number.
std::int32_t Ov(const Ctx& ctx, const Rec& r, const char* letter, std::int32_t own) {
    // The table's special letter is passed as a one-character view, because it is a single char
    // without a terminating zero. In that mode the record's own number plays no part.
    const TVxPostalSortTable& table = *ctx.SortTable;
    if (!table.UseSpecialDestinations) return own;
    return ctx.PostalTables->GetOverrideIndex(r.Zip.View(), letter, std::string_view(&table.SpecialClassLetter, 1));
}

// Trimming and then padding to 5 keeps the automation digit that follows in the same column, even
// when the entry ZIP is short or blank.
std::string EntryZipText(const Rec& r) { return vxrt::PadRight(vxrt::Trim(r.EntryZip.View()), 5); }

// A destination code as the bundle texts carry it: prefix, "bb", "zzzz", last two characters.
std::string AdcText(const std::string& c) {
    // "12345" becomes "123bbzzzz45" and "123" becomes "123bbzzzz00", both 11 characters, so texts
    // of either kind line up when compared.
    if (c.size() > 3) return c.substr(0, 3) + "bbzzzz" + std::string(vxrt::Copy(c, 4, 2));
    return c + "bbzzzz00";
}

// Works by byte order: digits sort before capitals, and capitals before small letters. Without the
// lead digit, bundles nest by prefix: "12345C00100", then "12345zzzz00", then "123aazzzz00", then
// "123bbzzzz00". With AltSortMode the digit in front groups whole levels instead, so the carrier
// route bundles of every ZIP come before the first 5-digit bundle. Levels without a text give an
// empty string, which sorts first.
std::string LevelText(const Ctx& ctx, const Rec& r, bool withOmx) {
    const bool alt = ctx.SortTable->AltSortMode;
    auto lead = [&](const char* digit) { return alt ? std::string(digit) : std::string(); };
    switch (r.PackageLevel) {
        case 1:
        case 2:
        case 3: return lead("1") + r.Zip.Str() + r.CarrierRoute.Str() + "00";
        case 4: return lead("2") + Code(ctx, r.FssSchemeNumber) + "zzzz00";
        case 5: return lead("2") + Code(ctx, r.FiveDigitSchemeNumber) + "zzzz00";
        case 6: return lead("2") + r.Zip.Str() + "zzzz00";
        case 7: return lead("3") + Code3(ctx, r.ThreeDigitSchemeNumber) + "aazzzz00";
        case 8: return lead("3") + Zip3(r) + "aazzzz00";
        case 9: return lead("4") + AdcText(Code(ctx, r.AdcNumber));
        case 10: return withOmx ? lead("5") + AdcText(Code(ctx, r.OmxNumber)) : std::string();
        default: return {};
    }
}

// RecordNumber comes last in these three helpers, so records equal in everything before it still
// get a fixed order. Numbers are compared after the key and both ties, and do not reach SortKey.
void PackageAndRecord(const Rec& r, TVxOrderKey& k) { k.Numbers = {r.PackageNumber, r.RecordNumber, 0}; }
void ContainerPackageRecord(const Rec& r, TVxOrderKey& k) { k.Numbers = {r.ContainerNumber, r.PackageNumber, r.RecordNumber}; }
void OrderAndRecord(const Rec& r, TVxOrderKey& k) { k.Numbers = {r.PackageOrderNumber, r.RecordNumber, 0}; }

void ListZipRoute(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Padding the ZIP to 5 and the route to 4 starts the route in the same column for short or
    // empty values.
    k.Key = L(ctx, r) + vxrt::PadRight(r.Zip.View(), 5) + vxrt::PadRight(r.CarrierRoute.View(), 4);
    PackageAndRecord(r, k);
}

// The key stops at the scheme group, so the records of one group and list share one SortKey. Ties
// then put levels up to 3 first by ZIP and route ("1..."), and higher levels after them by ZIP
// ("2...ZZZZ").
void ListSchemeRoute(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    k.Key = L(ctx, r) + Z5(r.FiveDigitSchemeGroup);
    const std::string route = r.PackageLevel > 3 ? "2" + r.Zip.Str() + "ZZZZ" : "1" + r.Zip.Str() + r.CarrierRoute.Str();
    k.Ties[0] = A(ctx, r) + route + B8(r.PackageNumber) + B8(r.RecordNumber);
}

void ListSchemeZip(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Here the automation digit belongs to the key, so it reaches SortKey and splits a scheme
    // group. In ListSchemeRoute it is only a tie.
    k.Key = L(ctx, r) + Z5(r.FiveDigitSchemeGroup) + A(ctx, r);
    k.Ties = {r.Zip.Str(), r.CarrierRoute.Str()};
    PackageAndRecord(r, k);
}

void ListZipRouteGroup(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    k.Key = L(ctx, r) + A(ctx, r) + r.Zip.Str();
    // Within a ZIP, "1" plus the route puts levels up to 3 ahead of the rest. The rest share
    // "2ZZZZ", so their package and record numbers alone order them.
    k.Ties[0] = (r.PackageLevel > 3 ? std::string("2ZZZZ") : "1" + r.CarrierRoute.Str()) + B8(r.PackageNumber) +
                B8(r.RecordNumber);
}

void ListZipRouteLevel(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    k.Key = L(ctx, r) + A(ctx, r) + r.Zip.Str();
    // Small letters sort after digits and capitals, so "aaaa" puts 5-digit packages behind routes
    // such as "C001" of the same ZIP.
    k.Ties[0] = r.PackageLevel == 6 ? std::string("aaaa") : r.CarrierRoute.Str();
    PackageAndRecord(r, k);
}

void ListZipRouteContainer(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // The fixed "0" fills the automation column, so automation and other pieces mix in this order.
    // The container number then decides before package and record.
    k.Key = L(ctx, r) + "0" + r.Zip.Str();
    k.Ties[0] = r.CarrierRoute.Str();
    ContainerPackageRecord(r, k);
}

void ListZip3ByLevel(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Scheme packages take their prefix from the scheme's destination code, not from the record's
    // own ZIP, which may start differently.
    const std::string d3 = r.PackageLevel == 5   ? Code3(ctx, r.FiveDigitSchemeNumber)
                           : r.PackageLevel == 7 ? Code3(ctx, r.ThreeDigitSchemeNumber)
                                                 : Zip3(r);
    // A level 7 record of list 1 without the automation digit, whose scheme code starts with
    // "606", gets "00001" + "0" + "606" + "00". Its tie starts with "3ZZZZ", behind the route
    // packages ("1") and the other levels ("2ZZZZ") of that prefix.
    k.Key = L(ctx, r) + A(ctx, r) + d3 + "00";
    const std::string level = r.PackageLevel <= 3                         ? "1" + r.CarrierRoute.Str()
                              : r.PackageLevel == 7 || r.PackageLevel == 8 ? std::string("3ZZZZ")
                                                                           : std::string("2ZZZZ");
    k.Ties[0] = level + B8(r.PackageNumber) + B8(r.RecordNumber);
}

void ListZip3Zip(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // ZIPs with the same first three digits share one SortKey; the full ZIP and route only order
    // records inside it.
    k.Key = L(ctx, r) + A(ctx, r) + Zip3(r) + "00";
    k.Ties = {r.Zip.Str(), r.CarrierRoute.Str()};
    PackageAndRecord(r, k);
}

void ListSchemeDest(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Orders by the scheme's number, not by its destination code; records with number 0 get
    // "00000" and come first.
    k.Key = L(ctx, r) + "0" + Z5(r.FiveDigitSchemeNumber);
    k.Ties[0] = r.Zip.Str();
    PackageAndRecord(r, k);
}

void ListScheme(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Neither ZIP nor route takes part, so a group's packages follow in plain package number
    // order.
    k.Key = L(ctx, r) + "0" + Z5(r.FiveDigitSchemeGroup);
    PackageAndRecord(r, k);
}

void SchemeDestination(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Uses the real list number even when lists are combined.
    k.Key = Z5(r.ListNumber) + "0";
    // The fixed text is 11 characters, as wide as a 6-wide number plus a 5-character code, and
    // avoids a destination lookup. In list 3, scheme 42 with code "60601" gives "000030" + "
    // 42" + "60601".
    if (r.ListNumber > 99999) k.Key += " 99999zzzzz";
    else k.Key += BlankFilled(r.FiveDigitSchemeNumber, 6) + Code(ctx, r.FiveDigitSchemeNumber);
    PackageAndRecord(r, k);
}

void ListZipOrScheme(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // A scheme package stands under the scheme's destination code, so it sorts among the plain
    // ZIPs at that code.
    k.Key = L(ctx, r) + A(ctx, r) + (r.PackageLevel == 5 ? Code(ctx, r.FiveDigitSchemeNumber) : r.Zip.Str());
    PackageAndRecord(r, k);
}

void ListContainerDest(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // The container's level, not the package's, picks the text. For levels 4 and 5 the scheme
    // group is itself looked up as a destination number, where other keys here print it as digits.
    const std::string x = r.ContainerLevel == 10                             ? Code(ctx, r.FiveDigitSchemeNumber)
                          : r.ContainerLevel == 4 || r.ContainerLevel == 5 ? Code(ctx, r.FiveDigitSchemeGroup)
                                                                           : r.Zip.Str();
    k.Key = L(ctx, r) + "0" + x;
    ContainerPackageRecord(r, k);
}

void ListZip3OrDest3(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Level 4 takes its prefix from the FSS scheme here, which ListZip3ByLevel does not do. No
    // level digit follows, so package numbers decide within a prefix.
    const std::string t = r.PackageLevel == 5   ? Code3(ctx, r.FiveDigitSchemeNumber)
                          : r.PackageLevel == 4 ? Code3(ctx, r.FssSchemeNumber)
                          : r.PackageLevel == 7 ? Code3(ctx, r.ThreeDigitSchemeNumber)
                                                : Zip3(r);
    k.Key = L(ctx, r) + A(ctx, r) + t;
    PackageAndRecord(r, k);
}

void ListScf(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Ov may replace the SCF number in a special-container step, so the key follows the override
    // and not the record's field.
    k.Key = L(ctx, r) + "0" + Z5(Ov(ctx, r, "S", r.ScfNumber));
    PackageAndRecord(r, k);
}

void ListAdcEntry(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // The entry ZIP splits a destination before the automation digit does. Records then follow
    // PackageOrderNumber, not PackageNumber.
    k.Key = L(ctx, r) + Z5(Ov(ctx, r, "A", r.AdcNumber)) + EntryZipText(r) + A(ctx, r);
    OrderAndRecord(r, k);
}

void ListAsfEntry(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Takes the record's own number even in a special-container step; the NDC order below does the
    // same.
    k.Key = L(ctx, r) + Z5(r.AsfNumber) + EntryZipText(r) + A(ctx, r);
    OrderAndRecord(r, k);
}

void ListNdcEntry(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    k.Key = L(ctx, r) + Z5(r.NdcNumber) + EntryZipText(r) + A(ctx, r);
    OrderAndRecord(r, k);
}

void ListOmxBundles(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Eleven nines match the width of the normal key, 5 list digits plus 6 destination digits:
    // list 2 with number 17 gives "00002000017".
    if (CombineLists(ctx) && IsEndMarker(r)) k.Key = "99999999999";
    else k.Key = (CombineLists(ctx) ? "00001" : Z5(r.ListNumber)) + ZeroFilled(Ov(ctx, r, "O", r.OmxNumber), 6);
    // Level 10 packages go last in their destination. The "1" branch can therefore ask LevelText
    // for no OMX text, since level 10 never gets there.
    if (r.PackageLevel == 10) k.Ties[0] = "2" + B8(r.PackageNumber) + AutoChar(r) + B8(r.RecordNumber);
    else
        k.Ties[0] = "1" + LevelText(ctx, r, false) + B8(r.PackageNumber) + B8(r.PackageOrderNumber) +
                    B8(r.RecordNumber) + AutoChar(r);
}

void ListEntryBundles(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    // Pre is compared before the key but not stored, so combined lists stay in list order while
    // their SortKey still begins with "00001".
    k.Pre = Z5(r.ListNumber);
    k.Key = L(ctx, r) + vxrt::PadLeft(vxrt::Trim(r.EntryZip.View()), 6, '0');
    const std::string tail = B8(r.PackageOrderNumber) + B8(r.RecordNumber) + AutoChar(r);
    // Letters are ordered by ADC whatever their package level. For other shapes, level 11, and
    // level 0 in mail class 0, have no destination text and go behind the rest with "2".
    if (ctx.SortRules->Shape == 1) k.Ties[0] = "1" + AdcText(Code(ctx, r.AdcNumber)) + tail;
    else if (r.PackageLevel == 11 || (r.PackageLevel == 0 && ctx.SortRules->MailClass == 0)) k.Ties[0] = "2" + tail;
    else k.Ties[0] = "1" + LevelText(ctx, r, true) + B8(r.PackageNumber) + tail;
}

void ListAdcBundles(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    k.Key = Z5(r.ListNumber);
    // Level 9 packages come first by ADC code; the others share one text and follow in package
    // order.
    k.Ties[0] = (r.PackageLevel == 9 ? "1" + AdcText(Code(ctx, r.AdcNumber)) : std::string("2     ")) +
                B8(r.PackageOrderNumber) + B8(r.RecordNumber) + AutoChar(r);
}

void ListZip(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    k.Key = L(ctx, r) + r.Zip.Str();
    PackageAndRecord(r, k);
}

void Zip(const Ctx&, const Rec& r, TVxOrderKey& k) {
    k.Key = r.Zip.Str();
    PackageAndRecord(r, k);
}

// Shared body of the SCF, ADC, OMX and mixed-ADC orders, with Level the container level being
// built. The end marker leaves before the destination lookup, with nines as wide as a normal key
// (11) and tie (1 + 4 x 8 = 33). Other records sort by list and destination number.
template <int Level>
void Destination(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    if (IsEndMarker(r)) {
        k.Key = "99999999999";
        k.Ties[0] = std::string(33, '9');
        return;
    }
    std::int32_t number = 0;
    TVxDestinationKey text;
    GetDestinationSortKey(ctx, r, Level, number, text);
    k.Key = (CombineLists(ctx) ? std::string("00001") : ZeroFilled(r.ListNumber, 5)) + ZeroFilled(number, 6);
    // Records already in a container of this level follow the destination's other records, which
    // start with "1".
    k.Ties[0] = (r.ContainerLevel == Level ? "2" : "1") + B8(r.ContainerNumber) + B8(r.PackageNumber) +
                B8(r.PackageOrderNumber) + B8(r.RecordNumber);
}

// Sorts by whatever an earlier order left in SortKey, so that order must have run first. Storing
// nothing keeps the prepared value intact.
void StoredKey(const Ctx&, const Rec& r, TVxOrderKey& k) {
    k.Key = r.SortKey.Str();
    k.Stores = TVxOrderKey::Store::Nothing;
}

void EntryList(const Ctx&, const Rec& r, TVxOrderKey& k) {
    // The code takes one byte, so the entry ZIP starts in the second column whatever the code is.
    k.Key = std::string(1, static_cast<char>(r.EntryCode)) + r.EntryZip.Str();
    k.Stores = TVxOrderKey::Store::Nothing;
}

void Sequence(const Ctx&, const Rec& r, TVxOrderKey& k) {
    // Key and ties stay empty, so the signed number comparison alone decides.
    k.Numbers = {r.RecordNumber, 0, 0};
    k.Stores = TVxOrderKey::Store::Nothing;
}

void ListRecord(const Ctx&, const Rec& r, TVxOrderKey& k) {
    k.Numbers = {r.ListNumber, r.RecordNumber, 0};
    k.Stores = TVxOrderKey::Store::Nothing;
}

}  // namespace

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be local to this file. Each name text repeats its variable's
// name, so rename both together.
const TVxSortOrder CompareListZipRoute{"CompareListZipRoute", ListZipRoute};
const TVxSortOrder CompareListSchemeRoute{"CompareListSchemeRoute", ListSchemeRoute};
const TVxSortOrder CompareListSchemeZip{"CompareListSchemeZip", ListSchemeZip};
const TVxSortOrder CompareListZipRouteGroup{"CompareListZipRouteGroup", ListZipRouteGroup};
const TVxSortOrder CompareListZipRouteLevel{"CompareListZipRouteLevel", ListZipRouteLevel};
const TVxSortOrder CompareListZipRouteContainer{"CompareListZipRouteContainer", ListZipRouteContainer};
const TVxSortOrder CompareListZip3ByLevel{"CompareListZip3ByLevel", ListZip3ByLevel};
const TVxSortOrder CompareListZip3Zip{"CompareListZip3Zip", ListZip3Zip};
const TVxSortOrder CompareListSchemeDest{"CompareListSchemeDest", ListSchemeDest};
const TVxSortOrder CompareListScheme{"CompareListScheme", ListScheme};
const TVxSortOrder CompareSchemeDestination{"CompareSchemeDestination", SchemeDestination};
const TVxSortOrder CompareListZipOrScheme{"CompareListZipOrScheme", ListZipOrScheme};
const TVxSortOrder CompareListContainerDest{"CompareListContainerDest", ListContainerDest};
const TVxSortOrder CompareListZip3OrDest3{"CompareListZip3OrDest3", ListZip3OrDest3};
const TVxSortOrder CompareListScf{"CompareListScf", ListScf};
const TVxSortOrder CompareListAdcEntry{"CompareListAdcEntry", ListAdcEntry};
const TVxSortOrder CompareListAsfEntry{"CompareListAsfEntry", ListAsfEntry};
const TVxSortOrder CompareListNdcEntry{"CompareListNdcEntry", ListNdcEntry};
const TVxSortOrder CompareListOmxBundles{"CompareListOmxBundles", ListOmxBundles};
const TVxSortOrder CompareListEntryBundles{"CompareListEntryBundles", ListEntryBundles};
const TVxSortOrder CompareListAdcBundles{"CompareListAdcBundles", ListAdcBundles};
const TVxSortOrder CompareListZip{"CompareListZip", ListZip};
const TVxSortOrder CompareZip{"CompareZip", Zip};
// The template argument must equal the ContainerLevel value of the containers meant, because
// Destination compares the two.
const TVxSortOrder CompareScfDestination{"CompareScfDestination", Destination<13>};
const TVxSortOrder CompareAdcDestination{"CompareAdcDestination", Destination<15>};
const TVxSortOrder CompareOmxDestination{"CompareOmxDestination", Destination<16>};
const TVxSortOrder CompareMadcDestination{"CompareMadcDestination", Destination<17>};
const TVxSortOrder CompareSortKey{"CompareSortKey", StoredKey};
const TVxSortOrder CompareEntryList{"CompareEntryList", EntryList};
const TVxSortOrder CompareSequence{"CompareSequence", Sequence};
const TVxSortOrder CompareListRecord{"CompareListRecord", ListRecord};
