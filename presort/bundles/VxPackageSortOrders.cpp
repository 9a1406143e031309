// Comparison texts of the package levels and of package finishing.
#include "presort/bundles/VxPackageSortOrders.h"

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalTables.h"

namespace {

using Rec = TVxPostalSortTableRec;
using Ctx = TVxPresortContext;

// The fixed width makes comparison as text agree with numeric order: 42 becomes 0000000042 and
// sorts before 0000000100.
std::string ListText(const Rec& r) { return ZeroFilled(r.ListNumber, 10); }
std::string RecordText(const Rec& r) { return ZeroFilled(r.RecordNumber, 10); }
std::string FirmMark(const Rec& r) { return r.FirmFlag ? "1" : "0"; }
// A blank sorts before a letter, so within one destination and firm state the records without
// automation come first.
std::string AutoMark(const Rec& r) { return r.AutomationFlag ? "A" : " "; }
bool Domestic(const Rec& r) { return r.Zip < "ZZZZT"; }
// Records numbered at an earlier level are no longer open, so each level works only on what the
// levels before it left.
bool Open(const Rec& r) { return !IsEndMarker(r) && r.PackageNumber == 0; }

// Ten capital letters and `zs` small "z": records that take no part sort
// behind the end marker.
std::string Filler(const Rec& r, int zs) {
    // Keys of records that take part begin with the digits of the list number, which sort before
    // capital letters. The end marker's A follows them and the B of the others comes last, so a
    // walk up to the marker sees just the participants.
    return std::string(10, IsEndMarker(r) ? 'A' : 'B') + std::string(static_cast<std::size_t>(zs), 'z');
}

// Key = the comparison text (or the filler), SortKey = the level's destination text.
void LevelKey(TVxOrderKey& k, const Rec& r, bool takesPart, const std::string& text, std::string destination,
              int fillerZs) {
    // The destination text is stored for records that take no part as well; only their position
    // changes.
    k.Key = takesPart ? text : Filler(r, fillerZs);
    k.Stores = TVxOrderKey::Store::Text;
    k.Text = std::move(destination);
}

// The mixed-ADC facility that serves the entry office, 8 characters.
std::string OriginText(const Ctx& ctx, const Rec& r) {
    // The name is not needed here. Padding the ZIP line keeps the ADC text that follows it in the
    // key at a fixed position.
    std::string name, zipLine;
    GetMixedAdcDestination(ctx, r.EntryZip.View(), true, 0, name, zipLine);
    return vxrt::PadRight(zipLine, 8);
}

std::string AdcText(const Ctx& ctx, const Rec& r) {
    const std::string code = vxrt::Trim(GetAdcDestination(ctx, r.Zip.View(), r.AdcNumber));
    // Shorter codes are right-aligned to six characters, so 12345 gets one leading blank; longer
    // ones stay whole.
    return code.size() >= 6 ? code : std::string(6 - code.size(), ' ') + code;
}

std::string OmxText(const Ctx& ctx, const Rec& r) {
    std::string code = GetOmxDestination(ctx, r.Zip.View(), r.OmxNumber);
    // Zeros are added on the right: 606 becomes 60600. An empty destination becomes 00000, the
    // text that Omx tests to leave the record out.
    if (code.size() < 5) code.append(5 - code.size(), '0');
    return code;
}

void FiveDigitScheme(const Ctx&, const Rec& r, TVxOrderKey& k) {
    const std::string scheme = ZeroFilled(r.FiveDigitSchemeNumber, 5);
    // Firm records are kept out of five-digit schemes, unlike the three-digit schemes below, which
    // admit them.
    const bool takes = Open(r) && !r.FirmFlag && r.FiveDigitSchemeNumber != 0 && Domestic(r);
    LevelKey(k, r, takes, ListText(r) + scheme + FirmMark(r) + AutoMark(r) + RecordText(r), scheme, 5);
}

void FiveDigit(const Ctx&, const Rec& r, TVxOrderKey& k) {
    const bool takes = Open(r) && Domestic(r);
    LevelKey(k, r, takes, ListText(r) + r.Zip.Str() + FirmMark(r) + AutoMark(r) + RecordText(r), r.Zip.Str(), 5);
}

void ThreeDigitScheme(const Ctx&, const Rec& r, TVxOrderKey& k) {
    const std::string scheme = ZeroFilled(r.ThreeDigitSchemeNumber, 5);
    const bool takes = Open(r) && r.ThreeDigitSchemeNumber != 0 && Domestic(r);
    LevelKey(k, r, takes, ListText(r) + scheme + FirmMark(r) + AutoMark(r) + RecordText(r), scheme, 5);
}

void ThreeDigit(const Ctx&, const Rec& r, TVxOrderKey& k) {
    const std::string prefix(vxrt::Copy(r.Zip.View(), 1, 3));
    const bool takes = Open(r) && Domestic(r);
    // The key and SortKey hold only the prefix, so ZIPs 12345 and 12399 fall into one run, ordered
    // by record number within the same firm and automation state.
    LevelKey(k, r, takes, ListText(r) + prefix + FirmMark(r) + AutoMark(r) + RecordText(r), prefix, 17);
}

// Destinations are looked up only for domestic ZIPs; the others keep their SortKey.
bool NoDestination(const Rec& r, TVxOrderKey& k, int fillerZs) {
    if (!IsEndMarker(r) && Domestic(r)) return false;
    k.Key = Filler(r, fillerZs);
    // Storing nothing leaves the record's SortKey as an earlier order set it.
    k.Stores = TVxOrderKey::Store::Nothing;
    return true;
}

// SortKey combines origin and ADC, so pieces for one ADC form separate runs when their entry
// offices are served by different facilities.
void AdcKey(const Ctx& ctx, const Rec& r, TVxOrderKey& k, bool ownAdcOnly) {
    if (NoDestination(r, k, 6)) return;
    const std::string origin = OriginText(ctx, r), adc = AdcText(ctx, r);
    bool takes = Open(r) && r.AdcNumber != 0 && Domestic(r);
    // Both texts are trimmed because they are padded on opposite sides.
    if (ownAdcOnly) takes = takes && vxrt::Trim(origin) == vxrt::Trim(adc);
    LevelKey(k, r, takes, ListText(r) + origin + adc + FirmMark(r) + AutoMark(r) + RecordText(r), origin + adc, 6);
}

void Adc(const Ctx& ctx, const Rec& r, TVxOrderKey& k) { AdcKey(ctx, r, k, false); }
void OwnAdc(const Ctx& ctx, const Rec& r, TVxOrderKey& k) { AdcKey(ctx, r, k, true); }

void Omx(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    if (NoDestination(r, k, 5)) return;
    const std::string omx = OmxText(ctx, r);
    const bool takes = Open(r) && Domestic(r) && omx != "00000";
    // The firm mark stands before the destination, so a list's firm records follow all its others
    // instead of lying beside those of the same OMX.
    LevelKey(k, r, takes, ListText(r) + FirmMark(r) + omx + AutoMark(r) + r.Zip.Str() + RecordText(r), omx, 5);
}

void MixedAdc(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    if (NoDestination(r, k, 5)) return;
    const std::string origin = OriginText(ctx, r);
    const bool takes = Open(r) && Domestic(r);
    LevelKey(k, r, takes, ListText(r) + origin + FirmMark(r) + AutoMark(r) + r.Zip.Str() + RecordText(r), origin, 5);
}

void Foreign(const Ctx&, const Rec& r, TVxOrderKey& k) {
    // Compared as text, a ZIP field beginning with a letter lies above 99999. MakeForeignPackages
    // repeats these conditions in its loop.
    const bool takes = Open(r) && r.Zip > "99999";
    k.Key = takes ? ListText(r) + r.Zip.Str() + RecordText(r) : Filler(r, 5);
    k.Stores = TVxOrderKey::Store::Nothing;
}

void Collect(const Ctx&, const Rec& r, TVxOrderKey& k) {
    k.Stores = TVxOrderKey::Store::Nothing;
    if (IsEndMarker(r)) {
        k.Key = Filler(r, 19);
        return;
    }
    // Blanks, FI and FO sort in that order, so inside a package the ordinary records come first,
    // then firm records with Pieces, then those without.
    const char* firmKind = !r.FirmFlag ? "  " : r.Pieces != 0 ? "FI" : "FO";
    k.Key = ListText(r) + BlankFilled(r.PackageNumber, 6) + firmKind + r.Zip.Str() + BlankFilled(r.RecordNumber, 8);
}

void Renumber(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    k.Stores = TVxOrderKey::Store::Nothing;
    // Unnumbered records and levels up to 4 go behind the end marker, so renumbering does not
    // reach them.
    if (IsEndMarker(r) || r.PackageNumber == 0 || r.PackageLevel <= 4) {
        k.Key = Filler(r, 5);
        return;
    }
    std::string destination;
    const TVxPostalTables& tables = *ctx.PostalTables;
    switch (r.PackageLevel) {
        case 5: destination = vxrt::Trim(tables.GetDestinationPart2(r.FiveDigitSchemeNumber)); break;
        case 7:
            destination = std::string(vxrt::Copy(vxrt::Trim(tables.GetDestinationPart2(r.ThreeDigitSchemeNumber)), 1, 5)) +
                          "aaaaa";
            break;
        // Small letters sort behind digits, so the three-digit package 123aa follows five-digit
        // packages such as 12345 with the same prefix.
        case 8: destination = std::string(vxrt::Copy(r.Zip.View(), 1, 3)) + "aa"; break;
        default: destination = r.Zip.Str(); break;
    }
    // The old package number follows the destination and keeps packages for one destination apart,
    // which the renumbering walk relies on to see where one ends.
    k.Key = ListText(r) + destination + ZeroFilled(r.PackageNumber, 6) + FirmMark(r) + RecordText(r);
}

// Only records with a carrier route take part, and only while the current flags exist and use ECR
// rates; otherwise they all go behind the end marker.
void RouteBundles(const Ctx& ctx, const Rec& r, TVxOrderKey& k) {
    k.Stores = TVxOrderKey::Store::Nothing;
    const TVxSortFlags* flags = ctx.OptionsList->CurrentSortFlags();
    if (IsEndMarker(r)) k.Key = "AAAAAAAAAAzzzzzprpr";
    else if (r.CarrierRoute > "    " && flags && flags->UseEcrRates)
        k.Key = ListText(r) + r.Zip.Str() + r.CarrierRoute.Str() + FirmMark(r) + RecordText(r);
    else k.Key = "BBBBBBBBBBzzzzzprpr";
}

}  // namespace

// Each order pairs its name with the function that builds a record's key; the package steps pass
// these objects to SortTable. An order that stores text also replaces SortKey, so sorting has an
// effect beyond the sequence.
const TVxSortOrder CompareFiveDigitScheme{"CompareFiveDigitScheme", FiveDigitScheme};
const TVxSortOrder CompareFiveDigit{"CompareFiveDigit", FiveDigit};
const TVxSortOrder CompareThreeDigitScheme{"CompareThreeDigitScheme", ThreeDigitScheme};
const TVxSortOrder CompareThreeDigit{"CompareThreeDigit", ThreeDigit};
const TVxSortOrder CompareAdc{"CompareAdc", Adc};
const TVxSortOrder CompareOwnAdc{"CompareOwnAdc", OwnAdc};
const TVxSortOrder CompareOmx{"CompareOmx", Omx};
const TVxSortOrder CompareMixedAdc{"CompareMixedAdc", MixedAdc};
const TVxSortOrder CompareForeign{"CompareForeign", Foreign};
const TVxSortOrder CompareCollect{"CompareCollect", Collect};
const TVxSortOrder CompareRenumber{"CompareRenumber", Renumber};
const TVxSortOrder CompareRouteBundles{"CompareRouteBundles", RouteBundles};
