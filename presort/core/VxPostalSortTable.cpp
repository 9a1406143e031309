// Building the sort table from the prepared addresses, the entry-or-skip
// test, and the record line and dump of the table.
#include "presort/core/VxPostalSortTable.h"

#include <cstdio>
#include <fstream>

#include "base/Currency.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalTables.h"

using vxrt::Copy;
using Rec = TVxPostalSortTableRec;

// Run appends the marker directly and not through Close, so its RecordNumber stays 999999 instead
// of becoming its position in the table.
TVxPostalSortTableRec TVxPostalSortTable::EndMarker() {
    Rec end;
    end.ListNumber = end.CombinedListNumber = end.ContainerNumber = end.ContainerLabelNumber = 999999;
    end.PackageNumber = end.OriginalPackageNumber = end.RecordNumber = 999999;
    end.Zip = "LASTZ";
    end.CarrierRoute = "NOPR";
    return end;
}

bool TVxPostalSortTable::IsEntryOrSkipRecord(const Rec& r) const {
    // In a table reloaded from statistics the sign of ContainerLabelNumber alone decides, and the
    // options are not consulted.
    if (ctx_.SortRules->ReloadedFromStats) return r.ContainerLabelNumber < 0;
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    const TVxSortFlags* flags = options.CurrentSortFlags();
    // Without sort flags only the entry-office test drops out; the sack-label test and container
    // level 18, printed "FRGN", still apply.
    return (flags && !flags->SkipTableEntryOffices && options.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View())) ||
           !options.IsSackLabelAllowed(r.Zip.View()) || r.ContainerLevel == 18;
}

namespace {

// The working state of one build.
class SortTableBuilder {
public:
    // The sort flags are dereferenced here without a test, so a current set must exist before a
    // build, whereas IsEntryOrSkipRecord accepts none.
    SortTableBuilder(TVxPresortContext& ctx, TVxPostalSortTable& table)
        : ctx_(ctx), table_(table), options_(*ctx.OptionsList), flags_(*options_.CurrentSortFlags()),
          rules_(*ctx.SortRules), tables_(*ctx.PostalTables), addresses_(ctx.AddressList->Items) {}

    // Walks the addresses once and either adds each to the open record or closes that record and
    // starts another. Only neighbouring keys are compared, so the addresses must already be in
    // SortKey order. The extra pass at i == n closes the last record; with no addresses, only the
    // end marker is added.
    void Run() {
        ctx_.PSCommon->Step("Build the Sort Table");
        flags_.B001BoxFlagsSet = true;
        ctx_.AddressList->FirmCount = 0;
        const std::size_t n = addresses_.size();
        // Views of the addresses' keys: the addresses stay in place while the table is built.
        const std::string blanks(n ? addresses_[0].SortKey.Length() : 0, ' ');
        std::string_view previous = blanks;
        std::unique_ptr<Rec> current = NewRecord();
        bool started = false;
        maxPieces_ = flags_.TubsForAllLevels ? flags_.MaxPiecesPerTub : flags_.MaxPiecesPerPackage;
        for (std::size_t i = 0; i <= n; ++i) {
            // Runs before the join test, so a bundle size from the open record's entry record
            // already limits the address at hand.
            TakeEntryRecordMaximum(*current);
            const std::string_view key = i < n ? addresses_[i].SortKey.View() : std::string_view();
            const bool sameGroup = Copy(key, 1, 28) == Copy(previous, 1, 28);
            // An address joins when key characters 1 to 28 and 40 to 45 match those of the address
            // before it and the record is not full. With a maximum of 10, a record whose total is
            // 10 takes no further address, unless it is an entry or skip record or the mail is
            // letters.
            const bool joins = i < n && started && sameGroup &&
                               (TotalPieces(*current) != maxPieces_ || table_.IsEntryOrSkipRecord(*current) ||
                                rules_.Shape == 1) &&
                               Copy(key, 40, 6) == Copy(previous, 40, 6);
            if (!joins) {
                if (started) {
                    Close(std::move(current));
                    if (i < n) current = NewRecord();
                }
                if (i < n) {
                    Fill(*current, addresses_[i], i, key, previous);
                    started = true;
                    // Set only after Close, which still needs the value of the outgoing record.
                    // The same holds for the reset of groupRun_, to which Close adds that record's
                    // pieces.
                    continuesGroup_ = sameGroup;
                    if (!sameGroup) groupRun_ = 0;
                    // Periodicals are left out because PeriodicalsEntry, called from Fill, has
                    // already set their flag.
                    if (rules_.MailClass != 1) current->HomeScfFlag = HomeScf(*current, flags_.EntryZip.View());
                }
            }
            if (i < n) Count(*current, addresses_[i]);
            previous = key;
        }
        table_.Records.push_back(std::make_unique<Rec>(TVxPostalSortTable::EndMarker()));
    }

private:
    static std::int64_t TotalPieces(const Rec& r) {
        return static_cast<std::int64_t>(r.Pieces) + r.OutCountyPieces + r.FirmCopies + r.OutCountyFirmCopies;
    }

    std::unique_ptr<Rec> NewRecord() const {
        auto r = std::make_unique<Rec>();
        r->ListEntryZip = flags_.EntryZip.View();
        r->ListEntryPlus4 = flags_.EntryPlus4.View();
        r->ListOptionFlag = flags_.AllPieceServiceChoice;
        return r;
    }

    // An entry record of its own may set the bundle size of the following addresses.
    void TakeEntryRecordMaximum(const Rec& r) {
        if (r.EntryRecordNumber == 0) return;
        const TVxEPOSWeights* e = options_.FindApoeRecord(r.EntryRecordNumber);
        if (!e || e->UseDefaultValues) return;
        // An entry record without a piece weight gives no bundle size by weight.
        if (e->AutoBundleCount && e->PieceWeight > 0) maxPieces_ = vxrt::Round(vxrt::Quotient(20.0L, e->PieceWeight));
        if (e->BundleCount != 0) maxPieces_ = e->BundleCount;
    }

    void Close(std::unique_ptr<Rec> r) {
        // A firm bundle that gathered no copies is handled as ordinary pieces. This must happen
        // before the copies are cleared and before FirmFlag selects the sum for groupRun_.
        if (r->FirmFlag && r->FirmCopies == 0 && r->OutCountyFirmCopies == 0) {
            r->FirmFlag = false;
            if (!table_.Records.empty()) r->FirmNumber = 0;
        }
        // The record may make a short package when its key group had already
        // passed the package minimum before it.
        if (continuesGroup_ && rules_.PackageMinimum < groupRun_) r->ShortPackageOk = true;
        groupRun_ += r->FirmFlag ? r->Pieces : static_cast<std::int64_t>(r->Pieces) + r->OutCountyPieces;
        if (rules_.MailClass != 1) r->FirmCopies = r->OutCountyFirmCopies = 0;
        r->B001BoxFlag = vxrt::UpCase(r->CarrierRoute.At(1)) == 'B' && options_.FindB001Exception(r->Zip.View());
        table_.Records.push_back(std::move(r));
        // Taken after the push, so record numbers start at 1 and equal the table index plus one.
        table_.Records.back()->RecordNumber = static_cast<std::int32_t>(table_.Records.size());
    }

    std::int32_t Scf(std::string_view zip) const {
        std::string text;
        tables_.LookupZip3Pair(zip, text, rules_.Shape == 0);
        return vxrt::StrToInt(text);
    }

    // Equal SCF numbers leave the answer to AllowHomeScf. When the entry ZIP has SCF number 0, the
    // first three digits decide instead: entry 60601 and ZIP 60699 share "606" and count as home
    // if the setting allows it.
    bool HomeScf(const Rec& r, std::string_view entry) const {
        const std::int32_t entryScf = Scf(entry);
        if (Scf(r.Zip.View()) == entryScf) return flags_.AllowHomeScf;
        if (entryScf != 0) return false;
        return Copy(entry, 1, 3) == Copy(r.Zip.View(), 1, 3) && flags_.AllowHomeScf;
    }

    bool HomeAdc(const Rec& r, std::string_view entry, char shape, char mailClass, std::string_view kind) const {
        const std::int32_t w = vxrt::StrToInt(tables_.GetAdcIndex(entry, shape, mailClass, kind));
        const char first = r.Zip.At(1);
        // A ZIP that does not begin with a digit is never home, and no ADC index is looked up for
        // it.
        if (first < '0' || first > '9') return false;
        return vxrt::StrToInt(tables_.GetAdcIndex(r.Zip.View(), shape, mailClass, kind)) == w;
    }

    // "M" means the list is neither automation nor machinable. "N" remains for a record without
    // AutomationFlag in a list that is automation but not machinable.
    std::string Kind(const Rec& r) const {
        if (!flags_.Automation && !flags_.Machinable) return "M";
        return r.AutomationFlag || flags_.Machinable ? "A" : "N";
    }

    char ClassLetter() const { return rules_.MailClass == 1 ? 'P' : rules_.MailClass == 2 ? 'S' : 'F'; }

    // The Periodicals entry choice of an entry record's type, with entry ZIP e.
    void EntryByType(Rec& r, std::int32_t type, const std::string& e) {
        const std::string kind = Kind(r);
        switch (type) {
            case 1:
                r.EntryCode = 4, r.EntryZip = e;
                r.HomeScfFlag = HomeScf(r, e);
                r.HomeAdcFlag = HomeAdc(r, e, 'F', 'P', kind);
                break;
            case 2: r.EntryCode = 5, r.EntryZip = e, r.HomeScfFlag = HomeScf(r, e); break;
            case 3: r.EntryCode = 6, r.EntryZip = e, r.HomeAdcFlag = HomeAdc(r, e, 'F', 'P', kind); break;
            case 4: r.EntryCode = 7, r.EntryZip = e; break;
            case 5: r.EntryCode = 5, r.EntryZip = e; break;
            default: break;
        }
    }

    // Applies up to three choices in turn, each overriding the one before: the list's entry level,
    // the entry record's own entry ZIP, and its drop-shipment ZIP.
    void PeriodicalsEntry(Rec& r) {
        const std::string entry = flags_.EntryZip.Str();
        if (flags_.EntryLevel == "D" || flags_.EntryLevel == "S") {
            r.EntryCode = flags_.EntryLevel == "D" ? 4 : 5;
            r.EntryZip = entry;
            r.HomeScfFlag = HomeScf(r, entry);
            r.HomeAdcFlag = HomeAdc(r, entry, 'F', 'P', Kind(r));
        }
        if (r.EntryRecordNumber == 0) return;
        const TVxEPOSWeights* e = options_.FindApoeRecord(r.EntryRecordNumber);
        if (!e) return;
        if (!e->UseDefaultPoe) EntryByType(r, e->MailEntryTypeId, std::string(Copy(e->PoeZip, 1, 5)));
        if (e->CreateDropShipmentForm) EntryByType(r, e->MailEntryTypeId, std::string(Copy(e->DropShipmentZip, 1, 5)));
    }

    void PostalProfile(Rec& r) {
        TVxZipProfile p;
        // The slots are texts that are converted to numbers below, so "0" lets a slot the lookup
        // leaves alone still convert.
        p.fill("0");
        p[0].clear();
        p[4] = p[8] = p[11] = p[13] = "False";
        p[9] = "5";
        const char shape = rules_.Shape == 0 ? 'F' : 'L';
        const std::string kind = Kind(r);
        tables_.GetZipProfile(r.Zip.View(), flags_.EntryZip.View(), shape, ClassLetter(), kind, p, 0);
        r.ZipDestinationTag = Copy(p[0], 1, 2);
        r.AdcNumber = vxrt::StrToInt(p[1]);
        r.ScfNumber = vxrt::StrToInt(p[2]);
        r.FiveDigitSchemeGroup = vxrt::StrToInt(p[3]);
        r.AutomationCompatible = p[4] == "True";
        r.ThreeDigitDestinationNumber = vxrt::StrToInt(p[5]);
        // A destination whose third part is a single blank counts as none.
        if (tables_.GetDestinationPart3(r.ThreeDigitDestinationNumber) == " ") r.ThreeDigitDestinationNumber = 0;
        r.AprFlag = p[8] == "True";
        const std::string zip = r.Zip.Str();
        const std::string routeType(Copy(r.CarrierRoute.View(), 1, 1));
        // The scheme number stays 0 if any one test excludes the ZIP. For ZIP 60601 on route C012
        // the exception table is asked for "D60601" twice, with a blank and with "C".
        if (!options_.IsComingleZip(zip, true) && !options_.IsInExceptionTable("D" + zip, " ") &&
            !options_.IsInExceptionTable("D" + zip, routeType) && !options_.IsEntryOfficeZip(zip, r.ListEntryZip.View()) &&
            !options_.IsScfZip(zip))
            r.FiveDigitSchemeNumber = vxrt::StrToInt(p[9]);
        if (!options_.IsComingleZip(zip, false)) r.ThreeDigitSchemeNumber = vxrt::StrToInt(p[10]);
        r.ThreeDigitOk = false;
        // Reads r.EntryZip, so PeriodicalsEntry, which may replace that ZIP, has to run first.
        // Marketing Mail keeps OMX number 0.
        if (rules_.MailClass != 2) r.OmxNumber = vxrt::StrToInt(tables_.GetOmxIndex(r.EntryZip.View(), zip));
        r.ThreeDigitPalletOk = p[13] == "True";
        r.ZipBlockValue = vxrt::StrToInt(p[14]);
        r.Zip3BlockValue = vxrt::StrToInt(p[15]);
    }

    void Fill(Rec& r, const TVxAddress& a, std::size_t index, std::string_view key, std::string_view previous) {
        // A new list begins when the first 18 key characters change. Records split only because
        // one was full therefore keep the same list number.
        if (Copy(key, 1, 18) != Copy(previous, 1, 18)) ++listCounter_;
        r.ListNumber = r.CombinedListNumber = listCounter_;
        r.SubListNumber = a.SubListNumber;
        r.AddressListNumber = a.ListNumber;
        r.InsertId = a.InsertId;
        r.PieceWeight = flags_.PieceWeight;
        if (a.EntryRecordNumber != 0) {
            r.EntryRecordNumber = a.EntryRecordNumber;
            r.SackOrderNumber = 0;
            r.PieceWeight = options_.GetApoePieceWeight(a.EntryRecordNumber);
        }
        r.ListEntryZip = flags_.EntryZip.View();
        r.ListEntryPlus4 = flags_.EntryPlus4.View();
        // The entry record's ZIP replaces the list's only if it has exactly five characters after
        // trimming; otherwise the ZIP and Plus4 set above remain.
        if (r.EntryRecordNumber != 0)
            if (const TVxEPOSWeights* e = options_.FindApoeRecord(r.EntryRecordNumber);
                e && !e->UseDefaultPoe && vxrt::Trim(e->PoeZip).size() == 5) {
                r.ListEntryZip = vxrt::Trim(e->PoeZip);
                r.ListEntryPlus4 = e->PoePlus4;
            }
        r.Zip = a.Zip.View();
        r.CarrierRoute = a.CarrierRoute.View();
        r.AutomationFlag = vxrt::ColumnChar(key, 28) == '1';
        r.FirstAddressIndex = static_cast<std::int32_t>(index);
        r.FirmFlag = a.FirmBundleNumber != 0;
        // Run resets FirmCount, so numbering starts at 1 in each build. A number is used up even
        // if Close later finds that the record is no firm bundle.
        if (r.FirmFlag) r.FirmNumber = ++ctx_.AddressList->FirmCount;
        r.SequenceType = a.SequenceKind == "W" ? 1 : a.SequenceKind == "L" ? 2 : 0;
        // The default for all classes; it has to be set before PeriodicalsEntry, which may
        // overwrite it.
        r.EntryZip = flags_.EntryZip.View();
        r.NoPieceKindFlag = a.PieceKind == 0;
        if (rules_.MailClass == 1) PeriodicalsEntry(r);
        if (rules_.Shape == 1 && rules_.MailClass == 2) r.HomeAdcFlag = HomeAdc(r, flags_.EntryZip.View(), 'L', 'S', "A");
        if (rules_.Shape == 1 && rules_.MailClass == 0) r.HomeAdcFlag = HomeAdc(r, flags_.EntryZip.View(), 'L', 'F', "A");
        // This is a text comparison: "60601" sorts below "ZZZZ0" and gets a profile, while ZIPs
        // from "ZZZZ0" upward keep the zero values of a new record.
        if (r.Zip < "ZZZZ0") PostalProfile(r);
    }

    void Count(Rec& r, TVxAddress& a) {
        // Outside Periodicals every address is a piece, so a firm bundle of three gives Pieces 3
        // and FirmCopies 2. Close uses the copies to recognise a real bundle and then clears them.
        if (rules_.MailClass != 1) {
            if (a.Residential) ++r.ResidentialCount;
            if (r.FirmFlag && r.Pieces != 0) ++r.FirmCopies;
            ++r.Pieces;
            return;
        }
        // With NonSubscribersOver10Percent set, only subscribers, status 'S', keep the in-county
        // rate. The next line writes the result back to the address, so later users of the list
        // see it too.
        const bool inCounty = a.InCounty && (!flags_.NonSubscribersOver10Percent || a.PaidStatus == 'S');
        if (!inCounty) a.InCounty = false;
        std::int32_t& pieces = inCounty ? r.Pieces : r.OutCountyPieces;
        std::int32_t& firmCopies = inCounty ? r.FirmCopies : r.OutCountyFirmCopies;
        // In Periodicals a firm bundle counts as one piece per county side: three in-county
        // addresses give Pieces 1 and FirmCopies 2.
        if (r.FirmFlag && pieces != 0) {
            ++firmCopies;
        } else {
            ++pieces;
            if (a.Residential) ++r.ResidentialCount;
        }
        // Counted for every address, firm copies included, so these sums can exceed the piece
        // counts.
        if (a.PaidStatus == 'S') ++(inCounty ? r.SubscriberPieces : r.OutCountySubscriberPieces);
        else ++(inCounty ? r.OtherPieces : r.OutCountyOtherPieces);
    }

    TVxPresortContext& ctx_;
    TVxPostalSortTable& table_;
    TVxPostalSortOptionsList& options_;
    TVxSortFlags& flags_;
    TVxPostalSortRules& rules_;
    const TVxPostalTables& tables_;
    // Not const because Count may clear InCounty. Run holds views into the keys, so the vector
    // must not be resized during a build.
    std::vector<TVxAddress, VxBulkAllocator<TVxAddress>>& addresses_;
    std::int64_t maxPieces_ = 0;
    // Pieces in the closed records of the current key group, the open record not included.
    std::int64_t groupRun_ = 0;
    // True when the open record began with the same first 28 key characters as the address before
    // it.
    bool continuesGroup_ = false;
    std::int32_t listCounter_ = 0;
};

}  // namespace

void TVxPostalSortTable::BuildSortTable() { SortTableBuilder(ctx_, *this).Run(); }
