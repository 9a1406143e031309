// The PS 3541 document of the editions January 2017 to January 2026: one
// body for all fifteen, with the prices printed on the form; only the tag
// line and the facsimile note follow the price version.
#include <string>

#include "presort/bundles/VxListSections.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxPostageStatements.h"
#include "statements/VxStatementDocument.h"
#include "statements/VxStatementEditions.h"
#include "statements/VxStatementRecords.h"

using namespace statement;

namespace {

// Fills a PS 3541 document with named fields and appends it to the statement text.
// Write3541Statement starts with Write3541Heading, which takes the mailing's texts, the entry
// office and the edition code, then goes through parts A to E, pairing the fixed price tables here
// with counts gathered beforehand. Price fields and count fields are tied by line number alone,
// through offsets into StatementCounts, so a table, its field names and its offset must change
// together. The heading also serves a July 2026 mode, chosen by a flag.
struct Price {
    const char* name;
    const char* text;
};

// Each entry carries its own field name, so numbers the form leaves without a price, such as pa3
// and pa16, can simply be absent.
constexpr Price PartAPrices[] = {{"pa1", ".156"},  {"pa2", ".204"},  {"pa4", ".602"},  {"pa5", ".098"},
                                 {"pa6", ".579"},  {"pa7", ".528"},  {"pa8", ".086"},  {"pa9", ".503"},
                                 {"pa10", ".393"}, {"pa11", ".059"}, {"pa12", ".376"}, {"pa13", ".137"},
                                 {"pa14", ".101"}, {"pa15", ".063"}, {"pa17", ".023"}, {"pa19", ".001"},
                                 {"pa21", ".191"}};
constexpr Price PartBPrices[] = {
    {"pb1a", ".122"}, {"pb1b", ".092"}, {"pb2a", ".180"}, {"pb2b", ".135"}, {"pb3a", ".192"}, {"pb3b", ".144"},
    {"pb4a", ".300"}, {"pb4b", ".225"}, {"pb6a", ".092"}, {"pb6b", ".092"}, {"pb7a", ".135"}, {"pb7b", ".135"},
    {"pb8a", ".144"}, {"pb8b", ".144"}, {"pb9a", ".205"}, {"pb9b", ".205"}, {"pb6c", ".092"}, {"pb6d", ".092"},
    {"pb7c", ".135"}, {"pb7d", ".135"}, {"pb8c", ".144"}, {"pb8d", ".144"}, {"pb9c", ".205"}, {"pb9d", ".205"}};
// Prices are kept as text and handed on as they stand, which preserves the differing number of
// decimals, as in .822 and .00112.
constexpr Price PartCPrices[] = {
    {"pc1", ".822"},   {"pc2", ".896"},   {"pc3", ".758"},   {"pc4", ".812"},   {"pc5", ".699"},   {"pc6", ".741"},
    {"pc7", ".567"},   {"pc8", ".588"},   {"pc9", "1.251"},  {"pc10", "1.251"}, {"pc11", "1.103"}, {"pc12", "1.103"},
    {"pc13", "1.040"}, {"pc14", "1.040"}, {"pc15", ".914"},  {"pc16", ".914"},  {"pc17", "1.251"}, {"pc18", "1.103"},
    {"pc19", "1.040"}, {"pc20", ".914"},  {"pc21", ".420"},  {"pc22", ".896"},  {"pc23", ".397"},  {"pc24", ".812"},
    {"pc25", ".388"},  {"pc26", ".741"},  {"pc27", ".361"},  {"pc28", ".588"},  {"pc29", ".322"},  {"pc30", ".291"},
    {"pc31", ".256"},  {"pc32", ".232"},  {"pc34", ".00112"}, {"pc36", ".001"}};
constexpr Price PartDPrices[] = {{"pd1", ".264"},  {"pd2", ".814"},  {"pd3", ".925"},  {"pd4", ".971"},
                                 {"pd5", "1.264"}, {"pd6", ".852"},  {"pd7", ".501"},  {"pd8", ".622"},
                                 {"pd9", ".656"},  {"pd10", ".998"}, {"pd11", ".657"}, {"pd12", ".462"},
                                 {"pd13", ".506"}, {"pd14", ".738"}, {"pd15", ".546"}, {"pd16", ".427"},
                                 {"pd17", ".203"}, {"pd18", ".205"}};
// The part E tables hold no names: the position gives the line. These 21 entries become pe1 to
// pe21, so an inserted or dropped entry would shift the prices after it.
constexpr const char* PartE1Prices[] = {"2.253", "2.253", "2.253", "4.214", "4.214", "4.214", "2.121",
                                        "4.186", "4.186", "4.186", "3.676", "1.599", "5.220", "5.220",
                                        "5.220", "4.291", "2.544", "1.702", "1.599", "2.544", "1.702"};
constexpr const char* PartE2Prices[] = {"1.680", "1.680", "1.680", "4.037", "4.037", "4.037",
                                        "1.489", "3.906", "3.906", "3.906", "2.276", "1.423",
                                        "4.687", "4.687", "4.687", "3.297", "2.313", "1.515"};
constexpr const char* PartE3Prices[] = {"32.037", "32.037", "32.037", "81.949", "81.949", "81.949", "31.302", "79.417",
                                        "79.417", "79.417", "56.763", "29.718", "100.692", "100.692", "100.692", "75.704",
                                        "48.398", "85.792", "85.792", "85.792", "60.804", "33.498", "3.062"};

// Taking the array by reference lets the compiler deduce its length, so tables of different sizes
// need no separate count.
template <std::size_t N>
void WritePrices(TVxStatementDocument& document, const Price (&prices)[N]) {
    for (const Price& price : prices) document.Bare(price.name, price.text);
}

std::string N(const char* prefix, int number) { return prefix + std::to_string(number); }

}  // namespace

// The post office of entry: the list's entry office when its record stands
// for it, else the mailing's.
std::string TVxPostageStatements::PostOfficeOf3541(std::int32_t recordIndex, bool jul2026) const {
    // recordIndex must be a valid row: the cast would turn a negative value into a huge index.
    const Rec& record = *ctx_->SortTable->Records[static_cast<std::size_t>(recordIndex)];
    // Number 0 means the record has no entry record; apoe is then null and the mailing's own
    // office stands.
    const TVxEPOSWeights* apoe = ApoeNumber(record) != 0 ? FindApoeRecord(ApoeNumber(record)) : nullptr;
    // Joins the parts as "Denver CO~~~~80202 - 1234"; a blank plus4 drops the dash as well.
    auto office = [](std::string_view cityState, std::string_view zip, const std::string& plus4) {
        std::string text = Trimmed(cityState) + "~~~~" + Trimmed(zip);
        if (!Trimmed(plus4).empty()) text += " - " + plus4;
        return text;
    };
    auto fiveDigits = [](std::string_view zip) { return Trimmed(zip).size() == 5; };
    const TVxSortFlags& flags = Flags();
    // The mailing's office is the starting value, and it survives whenever neither branch below
    // finds a usable record.
    std::string value = office(Statement3541.EntryPostOffice.View(), flags.EntryZip.View(), flags.EntryPlus4.Str());
    // Column 42 of an entry record excludes it from standing for the entry
    // office; from July 2026 only a record of form 2 stands, and an excluded
    // one gives its second address.
    if (apoe && !jul2026 && !apoe->UseDefaultPoe && fiveDigits(apoe->PoeZip)) {
        value = office(apoe->PoeCityState, apoe->PoeZip, apoe->PoePlus4);
    } else if (apoe && jul2026 && FormNumber(*apoe) == 2) {
        if (!apoe->UseDefaultPoe && (fiveDigits(apoe->PoeZip) || fiveDigits(apoe->DropShipmentZip)))
            value = office(apoe->PoeCityState, apoe->PoeZip, apoe->PoePlus4);
        else if (apoe->UseDefaultPoe && fiveDigits(apoe->DropShipmentZip))
            value = office(apoe->DropShipmentCityState, apoe->DropShipmentZip, apoe->DropShipmentPlus4);
    }
    // With no zip and no plus4 the separator would be left hanging, so "Denver CO~~~~" is cut back
    // to "Denver CO".
    if (value.size() >= 4 && value.compare(value.size() - 4, 4, "~~~~") == 0) value.resize(value.size() - 4);
    return StatementEscape(value);
}

// An entry record with a custom edition overrides the mailing's code, even when its own text is
// empty. The result is not yet escaped; the heading does that.
std::string TVxPostageStatements::EditionCodeOf3541(std::int32_t recordIndex) const {
    const Rec& record = *ctx_->SortTable->Records[static_cast<std::size_t>(recordIndex)];
    const TVxEPOSWeights* apoe = ApoeNumber(record) != 0 ? FindApoeRecord(ApoeNumber(record)) : nullptr;
    if (apoe && apoe->UseCustomEdition) return apoe->Edition;
    return Statement3541.EditionCode.Str();
}

// The weight record and the section may both be null. Amounts then fall back to 0, the
// repositionable note flag to 0 and the automation mark to empty, so the fields are still written.
void TVxPostageStatements::Write3541Heading(TVxStatementDocument& d, std::int32_t listKey, std::int32_t listNumber,
                                            std::int32_t recordIndex, bool jul2026) {
    const TVxUSPS3541Data& r = Statement3541;
    const TVxSortFlags& flags = Flags();
    const TVxWeightRecord* weights = WeightRecord();
    const TVxPostalSectionRecord* section = Section(listKey);
    const std::uint8_t version = PriceVersion();
    auto mark = [](bool set) { return set ? "X" : ""; };

    d.Quoted("P1listnum", "L " + std::to_string(listNumber));
    d.Quoted("p1capsid", "");
    d.Escaped("p1pubtitlownrl1", JoinStatementLines({r.PublicationTitle.Str(), r.OwnerOrAgentName.Str()}));
    d.Escaped("p1pubcustno", Trimmed(r.PublisherCustomerNumber.View()));
    d.Escaped("p1capsid", Trimmed(r.CapsId.View()));
    d.Escaped("p1mlagntl1", JoinStatementLines({r.MailingAgentLine1.Str(), r.MailingAgentLine2.Str(),
                                                r.MailingAgentLine3.Str(), r.MailingAgentLine4.Str()}));
    d.Escaped("p1imprintpermitno", Trimmed(r.ImprintPermitNumber.View()));
    d.Escaped("p1mlagntcustno", Trimmed(r.MailingAgentCustomerNumber.View()));
    // PostOfficeOf3541 has already escaped this text, so it goes through Quoted; the edition code
    // below comes raw and goes through Escaped.
    d.Quoted("p1poecsz", PostOfficeOf3541(recordIndex, jul2026));
    // The four marks exclude each other, and a category other than R, S, N or C leaves all of them
    // empty.
    d.Quoted("p1ratcatr", mark(r.RateCategory == "R"));
    d.Quoted("p1ratcats", mark(r.RateCategory == "S"));
    d.Quoted("p1ratcatn", mark(r.RateCategory == "N"));
    d.Quoted("p1ratcatc", mark(r.RateCategory == "C"));
    d.Quoted("p1combinen", "X");
    d.Quoted("p1combiney", "");
    d.Quoted("p1cpsy", "");
    d.Quoted("p1cpsn", "X");
    // Texts of the mailing, escaped like every other value from the records.
    d.Escaped("p1pubno", r.PublicationNumber.View());
    d.Escaped("p1editioncode", EditionCodeOf3541(recordIndex));
    d.Escaped("p1mailingdate", r.MailingDate.View());
    d.Escaped("p1issuedate", r.IssueDate.View());
    d.Escaped("p1issuefreq", r.IssueFrequency.View());
    d.Quoted("p1stseqno", "");
    d.Quoted("p1prcscataf", section && section->AutoSection ? "x" : "");
    d.Quoted("p1prcscatf", "x");
    d.Quoted("p1prcscatl", "");
    d.Quoted("p1prcscatip", "");
    // Sacks, trays, pallets; the container count is the last of them that is not zero.
    std::string containerCount;
    // The numbers are slots of ContainerCounts. With 3 sacks, no trays and 2 pallets, the sack
    // field gets 3, the tray field is not written, the pallet field gets 2, and p1cntnrcnt gets 2,
    // not 5. If all three are zero, p1cntnrcnt is empty.
    for (auto [name, kind] : {std::pair{"p1cntnrysks", 0}, {"p1cntnrytys", 4}, {"p1cntnrypts", 5}}) {
        if (ContainerCounts[kind] == 0) continue;
        containerCount = ContainerCountText(ContainerCounts[kind]);
        d.Quoted(name, Trimmed(containerCount));
    }
    d.Quoted("p1cntnrcnt", containerCount);
    d.Bare("hrawwght", Trimmed(FixedText(AmountOf(weights ? weights->RideAlongWeight : 0), 6, 4)));
    d.Bare("hocwght", Trimmed(FixedText(AmountOf(weights ? weights->PieceWeight : 0), 7, 4)));
    d.Bare("haprcnt", Trimmed(FixedText(AmountOf(weights ? weights->AdvertisingPercentage : 0), 5, 2)));
    d.Escaped("p1aratescassdt", flags.CassDate.View());
    d.Escaped("p1crcassdt", flags.CassDate.View());
    d.Escaped("p1crdsfdt", flags.DsfDate.View());
    d.Escaped("p1crsadt", Trimmed(flags.DeliveryStatsDate.View()));
    d.Bare("ppdfromprgm", r.CopyCountLimitMet ? "1" : "0");
    d.Escaped("p1ownroragntnm", Trimmed(r.OwnerOrAgentName.View()));
    d.Escaped("p1nmcntct", Trimmed(r.ContactName.View()));
    d.Escaped("p1telnocntc", Trimmed(r.ContactPhone.View()));
    // Column 72 of the weight record: the pieces carry repositionable notes.
    d.Bare("countrn", weights && weights->Foreign ? "1" : "0");
    // Version 33 gets no facsimile note, and version 37 gets one only in the July 2026 mode.
    // Outside the range the field is left out, not written empty.
    if (version >= 34 && version <= (jul2026 ? 37 : 36))
        d.Quoted("p1fsinfo", "Facsimile-a PS form 3541 " + EditionMonthText(version) + " as per DMM 203.1.3");
    d.Quoted("p1fsinfo_l2", std::string(44, ' ') + "Run on Vextorial's  " + engine_->EngineVersion + " " +
                                engine_->TablesStamp);
}

// StatementCounts is laid out in blocks: part A from slot 0, B from 100, C from 200, D from 300
// and E from 400, with a few single lines kept elsewhere. Each loop turns a form line n into its
// slot by a fixed offset, so the counts must be complete before this runs.
void TVxPostageStatements::Write3541Statement(std::int32_t listKey, std::int32_t listNumber, std::int32_t recordIndex) {
    const TVxUSPS3541Data& r = Statement3541;
    const TVxSortFlags& flags = Flags();
    const std::uint8_t version = PriceVersion();
    // The document is built locally and reaches text_ in one step at the end.
    TVxStatementDocument d;
    // The false flag selects the entry office rule from before July 2026 and ends the facsimile
    // note at version 36.
    Write3541Heading(d, listKey, listNumber, recordIndex, false);

    WritePrices(d, PartAPrices);
    d.CountAlways("p2srcpsa1", StatementCounts[0]);
    d.CountAlways("p2nsrle10cpsa1", StatementCounts[30]);
    d.CountAlways("p2srcpsa2", StatementCounts[1]);
    d.CountAlways("p2nsrle10cpsa2", StatementCounts[31]);
    for (int n = 4; n <= 15; ++n) {
        d.CountAlways(N("p2copiesa", n), StatementCounts[n - 1]);
        d.CountAlways(N("p2apsa", n), StatementCounts[n + 29]);
    }
    // These two counts come from slots outside part A's block, so the offsets of the loop do not
    // apply to them.
    d.CountAlways("p2dduaddressed", StatementCounts[700]);
    d.CountAlways("p2a19cnt", StatementCounts[500]);

    WritePrices(d, PartBPrices);
    for (int n = 1; n <= 4; ++n) {
        d.CountAlways(N("p3srcpsb", n), StatementCounts[99 + n]);
        d.CountAlways(N("p3nsrle10cpsb", n), StatementCounts[129 + n]);
    }

    WritePrices(d, PartCPrices);
    for (int n = 1; n <= 32; ++n) d.CountAlways(N("p4cntc", n), StatementCounts[199 + n]);
    // This is a second figure beside p4cntc32, which the loop took from slot 231.
    d.CountAlways("p4addrc32", StatementCounts[248]);
    d.CountAlways("p4cntc36", StatementCounts[501]);

    WritePrices(d, PartDPrices);
    for (int n = 1; n <= 18; ++n) d.CountAlways(N("p5cntd", n), StatementCounts[299 + n]);

    // Part E: containers by count, or by pounds when the lists are combined in groups.
    const bool pounds = CombinedGroups(flags);
    auto containerLine = [&](const char* prefix, int n) {
        if (!pounds) return d.CountAlways(N(prefix, n), StatementCounts[399 + n]);
        const Currency weight = StatementWeights[399 + n];
        // A zero weight prints as a bare 0 instead of a figure with decimals.
        d.Bare(N(prefix, n), weight == Currency() ? "0" : FixedText(weight, 9, 4));
    };
    // Numbers the fields from firstLine on, so 23 with the second table gives pe23 to pe40. The
    // parameter is generic because the three arrays differ in length.
    auto prices = [&](const auto& texts, int firstLine) {
        int n = firstLine;
        for (const char* text : texts) d.Bare(N("pe", n++), text);
    };
    prices(PartE1Prices, 1);
    for (int n = 1; n <= (pounds ? 22 : 21); ++n) containerLine("p6cnte", n);
    prices(PartE2Prices, 23);
    for (int n = 23; n <= 40; ++n) containerLine("p7cnte", n);
    prices(PartE3Prices, 42);
    for (int n = 42; n <= 64; ++n) containerLine("p8cnte", n);

    d.Bare("pf1", ".191");
    // Part G has three outcomes: category N marks one box, any other category marks the other,
    // each with its own figure, and without part G just a zero in pg9p3f1 is written.
    if (StatementPartG(flags) && r.RateCategory == "N") {
        d.Quoted("pg9npmmf", "X");
        d.Bare("pg9p1f2", "40");
    } else if (StatementPartG(flags)) {
        d.Quoted("pg9mmf", "X");
        d.Bare("pg9p1f2", "63");
    } else {
        d.Bare("pg9p3f1", "0");
    }
    // Must come last, since fields added to d after this call would not be in the appended text.
    d.AppendTo(*text_, EditionTag("3541", version, 22, 36));
}
