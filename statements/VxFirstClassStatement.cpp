// The PS 3600 First-Class document (editions January 2025 to July 2026) and
// the totals it prints: pieces by price level, trays and loose bundles.
#include <cstdio>
#include <string>

#include "presort/bundles/VxListSections.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxMarketingTerms.h"
#include "statements/VxPostageStatements.h"
#include "statements/VxStatementDocument.h"
#include "statements/VxStatementEditions.h"
#include "statements/VxStatementRecords.h"

using namespace statement;

namespace {

// The automation count of a record's price level and shape, -1 for none.
int AutomationIndex(std::uint8_t shape, std::string_view level) {
    // Shapes 2 and 1 use three counts each, from 0 and from 3, with "AB" and "3B" sharing one.
    // Other shapes use 6 to 9 and keep those two apart. Shape 1 with "AB" gives 4, which is
    // printed as a5cnt.
    if (shape == 2 || shape == 1) {
        const int base = shape == 2 ? 0 : 3;
        if (level == "5B") return base;
        if (level == "AB" || level == "3B") return base + 1;
        if (level == "MB") return base + 2;
        return -1;
    }
    if (level == "5B") return 6;
    if (level == "3B") return 7;
    if (level == "AB") return 8;
    if (level == "MB") return 9;
    return -1;
}

// Blank lines are kept, so the result has N entries whatever the record holds.
template <std::size_t N>
std::vector<std::string> Texts(const std::array<vxrt::ShortString<35>, N>& lines) {
    std::vector<std::string> texts;
    for (const auto& line : lines) texts.push_back(line.Str());
    return texts;
}

}  // namespace

// Walks the list from position and leaves position at the first record of another list. Container
// and loose bundle counts start from zero here, but pieces are added to whatever StatementCounts
// already holds.
void TVxPostageStatements::GatherFirstClassTotals(std::int32_t listKey, std::int32_t& position) {
    const std::uint8_t shape = ctx_->SortRules->Shape;
    const bool automationList = Automation(Flags());
    auto& table = ctx_->SortTable->Records;
    ContainerCounts.fill(0);
    LooseBundleCount = 0;
    ContainerTally containers;
    std::size_t i = static_cast<std::size_t>(position);
    for (; i < table.size() && table[i]->ListNumber == listKey; ++i) {
        const Rec& r = *table[i];
        // Records of sort level 0 count neither pieces nor containers, yet the walk goes on past
        // them.
        if (SortLevel(r) == 0) continue;
        containers.Count(r, ContainerCounts, LooseBundleCount);
        const bool automationPiece = AutomationCompatible(r);
        if (automationList && automationPiece) {
            // The test keeps a level without a line, index -1, from reaching outside the array.
            if (const int index = AutomationIndex(shape, RateLevel(r)); index >= 0) StatementCounts[index] += r.Pieces;
        } else if (automationList && shape == 2) {
            // Index 50 is printed as b1cnt and 51 as b2cnt.
            StatementCounts[NonautoMarkB(r) ? 51 : 50] += r.Pieces;
        } else if (automationList && shape == 1) {
            // These three tests are not exclusive: a piece with both marks is added to 53 and to
            // 54, and 52 takes only pieces with neither.
            if (!NonautoMarkA(r) && !NonautoMarkB(r)) StatementCounts[52] += r.Pieces;
            if (NonautoMarkA(r)) StatementCounts[53] += r.Pieces;
            if (NonautoMarkB(r)) StatementCounts[54] += r.Pieces;
        }
        // These two stand outside the chain above. Count 63 therefore takes shape 0 pieces that
        // are not automation compatible on automation lists as well as on others.
        if (!automationList && shape == 1) StatementCounts[58] += r.Pieces;
        if (!automationPiece && shape == 0) StatementCounts[63] += r.Pieces;
    }
    position = static_cast<std::int32_t>(i);

    const std::string mode = GetSampleMode();
    // In mode "N" the real totals stand; any other mode overwrites them with sample figures below.
    if (mode == "N") return;
    const std::int32_t base = mode == "L" ? 20000 : 0;
    // The first count of each group gets 101 and the others their place in it, plus 20000 in mode
    // "L": there index 50 becomes 20101 and index 51 becomes 20002.
    for (int group : {0, 50, 60})
        for (int k = 0; k < 10; ++k) StatementCounts[group + k] = base + (k == 0 ? 101 : k + 1);
    FillSampleStatementTexts(Statement3600);
}

// Prints the totals left by GatherFirstClassTotals, so that has to run first for the same list. A
// list that does not qualify gets a short page with a message instead of the form.
void TVxPostageStatements::Write3600Statement(std::int32_t listKey, std::int32_t listNumber,
                                              std::int32_t firstPosition) {
    const TVxUSPS3600Data& r = Statement3600;
    const TVxSortFlags& flags = Flags();
    const TVxWeightRecord* weights = WeightRecord();
    const TVxPostalSectionRecord* section = Section(listKey);
    const std::uint8_t version = PriceVersion();
    const std::uint8_t shape = ctx_->SortRules->Shape;
    TVxStatementDocument d;
    d.Quoted("p1lstno", "L " + std::to_string(listNumber));
    // A list without a section record is treated like one that failed, and none of the totals are
    // printed.
    if (!section || !section->ListOK) {
        char number[16];
        std::snprintf(number, sizeof number, "%3u", static_cast<unsigned>(listNumber));
        d.Quoted("mailerphna", std::string("List: ") + number +
                                   "~~~~does not have enough addresses~~~~to meet STANDARD mail requirements.");
        d.AppendTo(*text_, EditionTag("3600", version, 34, 37));
        return;
    }
    // Without a weight record the weight prints as zero and the one-pound message below stays
    // away.
    const double pieceWeight = weights ? weights->PieceWeight : 0;
    std::vector<std::string> holder = Texts(r.PermitHolderLines);
    // The phone number is added last, so it follows the name and address lines in the joined box.
    holder.push_back(r.PermitHolderPhone.Str());
    std::vector<std::string> agent = Texts(r.MailingAgentLines);
    agent.push_back(r.MailingAgentPhone.Str());
    d.Escaped("mailerphna", JoinStatementLines(holder));
    d.Escaped("mailerphcaps", Trimmed(r.PermitHolderCaps.View()));
    d.Escaped("mailerphcrid", Trimmed(r.PermitHolderCrid.View()));
    d.Escaped("mailermana", JoinStatementLines(agent));
    d.Escaped("mailermacrid", Trimmed(r.MailingAgentCrid.View()));
    // Heavier than the Marketing Mail limit: the owner box says so.
    d.Escaped("mailermona", pieceWeight > 1.0 ? "This list is too heavy to~~~~mail via Marketing Mail.~~~~Max weight is 1 lb."
                                              : JoinStatementLines(Texts(r.MailOwnerLines)));
    d.Escaped("mailermocrid", Trimmed(r.MailOwnerCrid.View()));

    // The entry office: the list's additional entry office when it stands, else the mailing's.
    std::string office, permit;
    // Fills both texts; a permit left empty is replaced on the next line.
    EntryOfficeOf(firstPosition, office, permit);
    if (permit.empty()) permit = Trimmed(r.MailingPostOffice.View());
    d.Escaped("mailingpoe", office);
    d.Quoted("mailingtppi", "X");
    d.Quoted("mailingtpps", "");
    d.Quoted("mailingtpm", "");
    d.Escaped("mailingpermitnum", permit);
    if (shape == 1 || shape == 2) d.Quoted("mailingpcl", "X");
    if (shape == 0) d.Quoted("mailingpcf", "X");
    d.Quoted("mailingpcp", "");
    d.Escaped("mailingmmd", r.MailingDate.View());
    d.Escaped("mailingsppdt", flags.CassDate.View());
    d.Bare("mailingwoasp", Trimmed(FixedText(AmountOf(pieceWeight), 6, 4)));
    d.Quoted("p1mlngseqno", "");
    // Kinds 1 to 3 have a tray box each and kind 4 the flat tray box. Kinds 0 and 5 are tallied
    // but not printed on this form.
    for (auto [name, kind] : {std::pair{"tray1cnt", 1}, {"tray2cnt", 2}, {"trayemcnt", 3}})
        if (ContainerCounts[kind] != 0) d.Bare(name, Trimmed(ContainerCountText(ContainerCounts[kind])));
    if (ContainerCounts[4] > 0) d.Bare("flttraycnt", Trimmed(ContainerCountText(ContainerCounts[4])));
    if (LooseBundleCount != 0) d.Bare("othercnt", Trimmed(ContainerCountText(LooseBundleCount)));
    // The boxes stand in the order of the StatementBoxes flags, not of their own numbers: flag 1
    // marks mailingmum6 and flag 5 marks mailingmum4. Reordering the names would move the marks.
    const char* const boxes[] = {"mailingmum1", "mailingmum6", "mailingmum2", "mailingmum3",
                                 "mailingmum5", "mailingmum4", "mailingmum7"};
    // An unmarked box is written as an empty text, so a value goes out for all seven.
    for (int i = 0; i < 7; ++i) d.Quoted(boxes[i], r.StatementBoxes[i] ? "X" : "");
    // One box of each yes/no pair gets the mark, so a cleared flag shows as an explicit no.
    d.Quoted(r.StatementBoxes[7] ? "postagepcmy" : "postagepcmn", "X");
    d.Quoted(r.StatementBoxes[8] ? "postageoemy" : "postageoen", "X");
    d.Quoted("postagerto", r.StatementBoxes[9] ? "X" : "");
    d.Quoted("mailingcm", "X");
    d.Escaped("certificationpname", Trimmed(r.SignerName.View()));
    d.Escaped("certificaiontel", Trimmed(r.SignerPhone.View()));
    // Price versions outside 34 to 37 get no facsimile line.
    if (version >= 34 && version <= 37)
        d.Quoted("page1bl", "Facsimile PS form 3600 FCM-1 " + EditionMonthText(version) +
                                " as per DMM 203.1.3 Run on Vextorial's  " + engine_->EngineVersion);
    d.Quoted("postagepa3", "X");
    // Column 72 of the weight record: the pieces carry repositionable notes.
    d.Bare("rpncnt", weights && weights->Foreign ? "1" : "0");
    d.Bare("fsi", FsiFlag(flags) ? "0.003" : "0");
    for (int n = 1; n <= 10; ++n) d.Count("a" + std::to_string(n) + "cnt", StatementCounts[n - 1]);
    // Maps b1 to b20 onto indexes 50 to 69, so b14cnt prints count 63.
    for (int n = 1; n <= 20; ++n) d.Count("b" + std::to_string(n) + "cnt", StatementCounts[49 + n]);
    d.AppendTo(*text_, EditionTag("3600", version, 34, 37));
}
