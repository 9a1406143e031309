// The PS 3602-R and PS 3602-N documents of a Marketing Mail list: the
// editions up to January 2026 with their prices built in, and July 2026
// with its prices from the rate file: the frame, the heading, then
// sections A to G.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/VxException.h"
#include "presort/bundles/VxListSections.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/Vx3602Sections.h"
#include "statements/VxMarketingTerms.h"
#include "statements/VxPostageStatements.h"
#include "statements/VxStatementDocument.h"
#include "statements/VxStatementEditions.h"
#include "statements/VxStatementRecords.h"

using namespace statement;

namespace {

// Lines that are blank stay in the list as empty texts, so the result always holds N entries; only
// `last` is dropped when it is empty. The mail owner box passes "" for it, as it has no phone line
// to add.
template <std::size_t N>
std::vector<std::string> Texts(const std::array<vxrt::ShortString<35>, N>& lines, std::string_view last) {
    std::vector<std::string> texts;
    for (const auto& line : lines) texts.push_back(line.Str());
    if (!last.empty()) texts.emplace_back(last);
    return texts;
}

// Characters 106 to 109 of the promotion text as a fraction: "5" gives 0.05, "25" 0.25.
std::string PromotionDiscount(const TVxWeightRecord* weights) {
    // One branch is a temporary string, so the conditional yields a temporary too, and binding it
    // to the const reference keeps it alive until the function returns.
    const std::string& text = weights ? PromotionText(*weights) : std::string();
    // This length test also keeps the `substr` at offset 105 within the text, which would throw on
    // a shorter one. No weight record gives an empty text and so ends here with "0".
    if (text.size() <= 110) return "0";
    const std::string digits = Trimmed(std::string_view(text).substr(105, 4));
    if (digits.empty()) return digits;
    // A single digit counts as hundredths; longer digits follow the point as they stand, so "125"
    // gives 0.125. Nothing checks that the characters are digits.
    return (digits.size() == 1 ? "0.0" : "0.") + digits;
}

std::string Mark(bool set) { return set ? "X" : ""; }

}  // namespace

// This and the next three methods differ just in the form letter and the edition flag they hand to
// Write3602Statement, which does the work for both forms.
void TVxPostageStatements::Write3602RStatement(std::int32_t listKey, std::int32_t listNumber, bool isListStatement,
                                               std::int32_t firstRecordIndex) {
    Write3602Statement('R', false, listKey, listNumber, isListStatement, firstRecordIndex);
}

void TVxPostageStatements::Write3602NStatement(std::int32_t listKey, std::int32_t listNumber, bool isListStatement,
                                               std::int32_t firstRecordIndex) {
    Write3602Statement('N', false, listKey, listNumber, isListStatement, firstRecordIndex);
}

void TVxPostageStatements::Write3602RStatementJul2026(std::int32_t listKey, std::int32_t listNumber,
                                                      bool isListStatement, std::int32_t firstRecordIndex) {
    Write3602Statement('R', true, listKey, listNumber, isListStatement, firstRecordIndex);
}

void TVxPostageStatements::Write3602NStatementJul2026(std::int32_t listKey, std::int32_t listNumber,
                                                      bool isListStatement, std::int32_t firstRecordIndex) {
    Write3602Statement('N', true, listKey, listNumber, isListStatement, firstRecordIndex);
}

// Fills StatementLines through the global function of the same name; the `::` is needed, since the
// plain name would find this member again. Just the failure to open a file is translated, and it
// is recognised by how the message begins, so rewording that message in the loader would let the
// plain exception through.
void TVxPostageStatements::LoadRateFile(const std::string& fileName, std::string_view partLetters) {
    try {
        ::LoadRateFile(RateFileFolder + "/" + fileName, partLetters, fileName == Rate3541File, StatementLines);
    } catch (const EVxException& e) {
        // The rates are USPS's published ones and do not ship with the program:
        // a missing file says where the user puts it.
        if (std::string_view(e.what()).rfind("Cannot open file", 0) != 0) throw;
        // The file name and folder travel as separate arguments besides the message, so a handler
        // need not parse the text.
        throw EVxMissingRateFile(std::string(e.what()) + " The postage statement needs the rate file " + fileName +
                                     " that USPS publishes; place it in the folder " + RateFileFolder + ".",
                                 fileName, RateFileFolder);
    }
}

void TVxPostageStatements::Write3602Statement(char kind, bool jul2026, std::int32_t listKey, std::int32_t listNumber,
                                              bool isListStatement, std::int32_t firstRecordIndex) {
    // Must come before the sections, because the July 2026 prices are read from StatementLines. It
    // also runs before the list is checked, so an absent rate file throws even for a list that
    // does not qualify.
    if (jul2026) LoadRateFile(kind == 'R' ? Rate3602RFile : Rate3602NFile, "ABCDEFG");
    const std::uint8_t version = PriceVersion();
    const std::string form = kind == 'R' ? "3602R" : "3602N";
    std::string tag = jul2026 ? EditionTag(form, version, 37, 37) : EditionTag(form, version, 34, 36);
    if (!jul2026 && kind == 'N' && version == 22) tag = EditionTag(form, version, 22, 22);

    TVxStatementDocument d;
    // Set before the list check, so the short document of a failing list carries the marker as
    // well.
    if (!isListStatement) d.Preface("<!-- Forget Totals -->");
    const TVxPostalSectionRecord* section = Section(listKey);
    // A failing list still yields a document, with two fields and the edition tag. Returning here
    // skips the sections, so such a list adds nothing to SectionTotals.
    if (!section || !section->ListOK) {
        char number[16];
        // Pads to three places, so list 7 reads "  7" in the message, while `p1lstno` takes the
        // number unpadded.
        std::snprintf(number, sizeof number, "%3u", static_cast<unsigned>(listNumber));
        d.Quoted("p1lstno", "L " + std::to_string(listNumber));
        d.Quoted("p1mlrprmt", std::string("List: ") + number +
                                  "~~~~does not have enough addresses~~~~to meet Marketing Mail requirements.");
        d.AppendTo(*text_, tag);
        return;
    }
    Write3602Heading(d, kind, listNumber, firstRecordIndex);
    // Holds this object by reference. In the older editions sections D, E and F add to its
    // SectionTotals as they write, so calling one of them twice for a list would count its pieces
    // twice.
    const LineValues values{kind, jul2026, *this};
    WriteSection(d, values, 'A', Lines(1, 10, {6}), {});
    if (jul2026) WriteSection(d, values, 'B', Lines(1, 19, {14}), Lines(9, 13));
    else WriteSection(d, values, 'B', Lines(1, 23, {18}), Lines(11, 17));
    WriteSection(d, values, 'C', Lines(1, 61, {30}), Lines(20, 29));
    WriteSectionD(d, values);
    WriteSectionE(d, values);
    WriteSectionF(d, values);
    WriteSectionG(d, values);
    d.AppendTo(*text_, tag);
}

void TVxPostageStatements::Write3602Heading(TVxStatementDocument& d, char kind, std::int32_t listNumber,
                                            std::int32_t firstRecordIndex) {
    const TVxUSPS3602Data& r = Statement3602;
    const TVxSortFlags& flags = Flags();
    const TVxWeightRecord* weights = WeightRecord();
    const TVxPostalSortRules& rules = *ctx_->SortRules;
    const std::uint8_t version = PriceVersion();
    const bool regular = kind == 'R';
    // Without a weight record the weight is 0, which passes as a light piece in every comparison
    // below.
    const double pieceWeight = weights ? weights->PieceWeight : 0;
    auto trimmed = [](const auto& field) { return Trimmed(field.View()); };

    d.Quoted("p1lstno", "L " + std::to_string(listNumber));
    d.Escaped("p1mlrprmt", JoinStatementLines(Texts(r.PermitHolderLines, r.PermitHolderPhone.View())));
    d.Escaped("p1mlrprmtcps", trimmed(r.PermitHolderCaps));
    d.Escaped(regular ? "p1mlrprmtcridph" : "p1mlrprmtcrid", trimmed(r.PermitHolderCrid));
    if (!regular) d.Escaped("p1mlrprmtnan", trimmed(r.PermitHolderNonprofitNumber));
    d.Escaped("p1mlrmlagnt", JoinStatementLines(Texts(r.MailingAgentLines, r.MailingAgentPhone.View())));
    d.Escaped(regular ? "p1mlrprmtcridma" : "p1mlrmlagntdb", trimmed(r.MailingAgentCrid));
    if (!regular) d.Escaped("p1mlrothrnan", trimmed(r.MailOwnerNonprofitNumber));
    // Heavier than the rules allow for the mailing date: the owner box says so.
    d.Escaped("p1mlrothr", pieceWeight > MaximumWeight(rules, r)
                               ? "This list is too heavy to~~~~mail via Marketing Mail.~~~~Max weight is 1 lb."
                               : JoinStatementLines(Texts(r.MailOwnerLines, "")));
    d.Escaped(regular ? "p1mlrprmtcridmo" : "p1mlrothrdb", trimmed(r.MailOwnerCrid));

    std::string office, permit;
    EntryOfficeOf(firstRecordIndex, office, permit);
    if (permit.empty()) permit = trimmed(r.MailingPostOffice);
    d.Escaped("p1mlngpom", office);
    d.Quoted("p1mlngtopPI", "X");
    d.Quoted("p1mlngtopPS", "");
    d.Quoted("p1mlngtopMtrd", "");
    d.Escaped("p1mlngprmtno", permit);
    // Shape 1 marks the first box and shape 0 the second; flats without automation get the third
    // in addition to the second. Another shape leaves all three empty.
    const bool flats = rules.Shape == 0;
    d.Quoted("p1mlngpcl", Mark(rules.Shape == 1));
    d.Quoted("p1mlngpcf", Mark(flats));
    d.Quoted("p1mlngpcn", Mark(flats && !Automation(flags)));
    d.Escaped("p1mlngmlgdt", trimmed(r.MailingDate));
    d.Escaped("p1mlngcssdt1", trimmed(flags.CassDate));
    d.Escaped("p1mlngcssdt2", trimmed(flags.CassDate));
    d.Escaped("p1mlngdsfdt1", trimmed(flags.DsfDate));
    d.Escaped("p1mlngdelstatsdt", trimmed(flags.DeliveryStatsDate));
    const Currency weight = AmountOf(pieceWeight);
    d.Bare("hiwght", Trimmed(FixedText(weight, 6, 4)));
    // Raw amounts carry four decimals, so 2500 is 0.25. A piece of 0.3125 pounds prints 0.0625 as
    // its excess, and one of exactly 0.25 prints "0".
    const Currency quarterPound = Currency::FromRaw(2500);
    d.Bare("p1mlngwghtm4", pieceWeight > 0.25 ? Trimmed(FixedText(weight - quarterPound, 6, 4)) : "0");
    // Flats get exactly one of these two marks, split at 124 pieces; other shapes get neither.
    d.Quoted("p1mlngsbson15", Mark(flats && SackMinimumPieces(flags) < 124));
    d.Quoted("p1mlngsbson125", Mark(flats && SackMinimumPieces(flags) >= 124));
    d.Quoted("p1mlngsbsonbth", "");
    d.Quoted("p1mlngfacc", "");
    d.Quoted("p1mlngseqno", "");
    // A count of zero leaves the field out of the document instead of printing 0.
    auto containers = [&](const char* name, std::int32_t count) {
        if (count > 0) d.Bare(name, Trimmed(ContainerCountText(count)));
    };
    containers(SacksAsFlatTrays(flags) ? "ntcft" : "ntcsacks", ContainerCounts[0]);
    containers("ntcpallets", ContainerCounts[5]);
    containers("ntclt1ft", ContainerCounts[1]);
    containers("ntclt2ft", ContainerCounts[2]);
    containers("ntcltemm", ContainerCounts[3]);
    containers("ntcft", ContainerCounts[4]);
    containers("ntcother", LooseBundleCount);
    // Boxes 0 to 6 are single marks, with a space when unset. Boxes 7 and 8 are yes/no pairs,
    // where the value picks which of two fields gets the X.
    for (int i = 0; i < 7; ++i) d.Bare("p1mlngmum" + std::to_string(i + 1), r.StatementBoxes[i] ? "X" : " ");
    d.Bare(r.StatementBoxes[7] ? "p1mlngpmy" : "p1mlngpmn", "X");
    d.Bare(r.StatementBoxes[8] ? "p1mlngoemy" : "p1mlngoemn", "X");
    d.Bare("p1mlngdvddisc", r.StatementBoxes[9] ? "X" : " ");
    if (CmmFlag(r) && pieceWeight <= 0.125) d.Bare("cmmmi", "X");
    const std::string promotion = PromotionDiscount(weights);
    // The nonprofit form has this field here and the regular form has it last; the two opposite
    // conditions keep it to one per document.
    if (!regular) d.Bare("promodisc", promotion);
    d.Escaped("p1printednameofsignature", trimmed(r.SignerName));
    d.Escaped("p1sigstelphn", trimmed(r.SignerPhone));
    // The nonprofit price version 22 falls outside this range and gets no such line.
    // `std::string(1, kind)` turns the letter into text, because adding a bare char to a literal
    // would move the pointer.
    if (version >= 34 && version <= 37)
        d.Quoted("p1VextoriaInfo", "Facsimile PS form 3602" + std::string(1, kind) + " " + EditionMonthText(version) +
                                       " as per DMM 203.1.3 Run on Vextorial's  " + engine_->EngineVersion);
    d.Quoted("CmSc", "X");
    d.Quoted("field.593", "X");
    d.Bare("print1", "=1");
    d.Bare("rpncnt", weights && RepositionableNoteFlag(*weights) ? "1" : "0");
    d.Bare("fsi", FsiFlag(flags) ? "0.005" : "0");
    d.Bare("fsicr", FsiFlag(flags) ? "0.005" : "0");
    if (regular) d.Bare("promodisc", promotion);
}
