// The PS Form 3526 statement dialog and its estimates on a real list (offscreen).
#include "edoc/forms3526/dgForm3526.h"
#include "edoc/tests/EDocListFixture.h"

#include "foundation/config/utListConfig.h"
#include "foundation/forms/TPVxDBPhoneEdit.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A periodical "Postage Info" sort-table line: destination at column 144,
// the four copy counts at columns 178, 185, 223 and 230.
std::string SortLine(const std::string& destination, int v178, int v185, int v223, int v230)
{
    // The highest count field ends at column 235, so 240 blanks hold the whole line. A destination
    // has to be exactly five characters, because a longer or shorter one would shift every count
    // behind it.
    std::string line(240, ' ');
    line[0] = '?';
    line.replace(143, 5, destination);
    const auto put = [&line](size_t column, int value) {
        // Right-aligned in six characters: put(178, 10) fills columns 178 to 183 with four blanks
        // and "10". A seven-digit value would lengthen the line and push the later columns out of
        // place.
        char field[8];
        std::snprintf(field, sizeof field, "%6d", value);
        line.replace(column - 1, 6, field);
    };
    put(178, v178);
    put(185, v185);
    put(223, v223);
    put(230, v230);
    return line;
}

}  // namespace

// The helpers commit real rows to the fixture's list, so a test fills the tables first and then
// runs EstimateForm3526 or the dialog over them.
class Form3526 : public EDocListFixture {
protected:
    // Runs one statement with `date` bound as :D.
    void Insert(const std::string& sql, TDateTime date, const std::function<void(TVxFBQuery&)>& more = {})
    {
        // Each statement gets a transaction of its own, committed before returning, so the rows
        // are there for whatever transaction the estimate or the dialog reads in.
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadWrite);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL(sql);
        q.ParamByName("D").SetAsDateTime(date);
        // The remaining parameters have to be bound after SetSQL and before ExecQuery; `more` is
        // the place for them, and statements whose only parameter is :D leave it empty.
        if (more) more(q);
        q.ExecQuery();
        t.Commit();
    }

    void ArchiveZX(TDateTime date, const std::string& data)
    {
        // The ID comes from the generator, so the same date can be archived more than once, as two
        // sorts of one close are. The data goes in as a bound blob, which keeps its line breaks
        // and needs no quoting.
        Insert("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, ALPHA_REPORT_ID, REPORT_DATA) "
               "values (gen_id(GEN_TBL_POSTAL_REP_ARCHIVE_ID, 1), :D, 'ZX', :DATA)",
               date, [&](TVxFBQuery& q) { q.ParamByName("DATA").SetAsBlob(data); });
    }

    // `pilferage` is SQL text rather than a number, so that a test can store NULL as well as a
    // count. All rows belong to rack 1.
    void Rack(TDateTime date, int draw, int returns, const char* pilferage)
    {
        Insert(std::string("insert into TBL_RACK_STATS (RACK_STATS_ID, RACK_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS, "
                           "NP_PILFERAGE) values (gen_id(GEN_TBL_RACK_STATS_ID, 1), 1, :D, ") +
                   std::to_string(draw) + ", " + std::to_string(returns) + ", " + pilferage + ")",
               date);
    }

    // A year from 10/01/2024 of 52 weekly closes, the first on 10/02/2024
    // closed in two sorts; racks draw 52,026 copies over the year.
    void FillYear()
    {
        for (int week = 0; week < 52; ++week) {
            const TDateTime date = first + 7 * week;
            // Only the first close carries counts: 10 + 20 + 30 + 40 = 100 for the numeric
            // destination and 1 + 2 + 3 + 4 = 10 for the one with letters. The other 51 archives
            // make their dates issues without adding copies.
            ArchiveZX(date, week == 0 ? SortLine("12345", 10, 20, 30, 40) + "\r\n" + SortLine("A1B2C", 1, 2, 3, 4) + "\r\n"
                                      : "Postage Info\r\n");
            // The draws come to 1,026 + 51 * 1,000 = 52,026. With no returns and no pilferage, all
            // of it is expected on line B3.
            Rack(date, week == 0 ? 1026 : 1000, 0, "0");
        }
        // Its counts are zero, so it changes no total; what it adds is a 53rd archive row for only
        // 52 dates.
        ArchiveZX(first, SortLine("99999", 0, 0, 0, 0));  // the second sort of the first close
    }

    std::unique_ptr<TPdgForm3526> Dialog()
    {
        auto dialog = std::make_unique<TPdgForm3526>();
        // The dialog opens its own configuration session on the same database as the fixture's
        // list. The lambda holds `this`, so the dialog must be gone before the fixture is; the
        // tests keep it in a local variable.
        dialog->MakeSession = [this] {
            return std::make_unique<TListConfigSession>(sessiontest::PythonEngine(), sessiontest::PythonExchange(),
                                                        std::string(VX_PROGRAM_DIR) + "/vxConfig.xml",
                                                        list.dbcList.DatabaseName);
        };
        return dialog;
    }

    // The year starts the day before the first close, so `begin - 1` is the nearest date outside
    // it.
    const TDateTime begin = EncodeDate(2024, 10, 1);
    const TDateTime first = EncodeDate(2024, 10, 2);
};

TEST_F(Form3526, FiftyTwoIssuesAverageTheirDrawsAndTwoSortsOfOneDateCountOnce)
{
    FillYear();
    TForm3526Sums sums;
    std::vector<std::string> steps;
    ASSERT_TRUE(EstimateForm3526(list.dbcList, begin, first, sums, [&](const std::string& s) { steps.push_back(s); }));
    EXPECT_EQ(sums.Issues, 52);
    // 52,026 + 100 + 10 copies: 1,002.6 an issue.
    EXPECT_EQ(sums.Year[lnA], 52136);
    EXPECT_EQ(sums.Average(lnA), 1003);
    EXPECT_EQ(sums.Average(lnB3), 1000);  // the racks' 52,026 / 52 = 1,000.5, halves to even
    // The chosen issue: its statistics lines by destination, its racks.
    const std::pair<TForm3526Line, std::int64_t> issue[] = {
        {lnA, 1026 + 100 + 10}, {lnB1, 30}, {lnB2, 10}, {lnD1, 40}, {lnD2, 20}, {lnB4, 1 + 3}, {lnD3, 2 + 4},
        {lnB3, 1026},           {lnD4, 0},  {lnG, 0},   {lnEl, 0}};
    // From destination 12345, columns 178, 185, 223 and 230 land on B2, D2, B1 and D1. From A1B2C,
    // columns 178 and 223 add up on B4 and columns 185 and 230 on D3. Line A takes all ten... of
    // these counts plus the racks' draw.
    for (const auto& [line, value] : issue) EXPECT_EQ(sums.Issue[line], value) << kForm3526LineNames[line];
    const std::vector<std::string> said = {"Doing Postage Statements", "Doing Home Delivery Routes", "Doing Racks",
                                           "Doing Agents/Dealers", "Doing Form 3526 stats file", "Done"};
    // The whole vector is compared, so the wording and the order of the progress messages both
    // matter, including the final "Done".
    EXPECT_EQ(steps, said);
}

TEST_F(Form3526, RoutesRacksDealersAndTheFormCountsFallOnTheirLines)
{
    // An archive with empty data still makes its date an issue, which is why two issues are
    // expected below although neither has statistics lines.
    ArchiveZX(first, "");
    const TDateTime other = first + 7;
    ArchiveZX(other, "");
    // Sold copies are draw less returns less pilferage: 100 - 10 = 90 here, with NULL counting as
    // 0, and 50 - 5 - 3 = 42 on the other date. Returns go to line G and the 3 pilfered copies to
    // D4.
    Rack(first, 100, 10, "NULL");  // no pilferage known
    Rack(other, 50, 5, "3");
    const auto stats = [&](const std::string& sql, TDateTime date) { Insert(sql, date); };
    // The four known counts make 13 on line A, split as 10 on B3 and 3 on D4; the NULL adds
    // nothing.
    stats("insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_STATS_ID, DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, "
          "NP_CARRIER_COLLECT, NP_OFFICE_PAY, NP_EXTRAS, NP_COMP, NP_FREE) values (1, 5, :D, 7, 3, 1, 2, NULL)",
          first);
    // Route 995 is left out of the estimate: its 500 copies are in none of the expected totals.
    stats("insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_STATS_ID, DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, "
          "NP_CARRIER_COLLECT) values (2, 995, :D, 500)",
          first);
    // The dealer's 40 drawn copies count on line A, 40 - 4 = 36 on B3 and the 4 returned on G.
    // They fall on the other date, so only the year's column has them.
    stats("insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS) values "
          "(1, 1, :D, 40, 4)",
          other);
    // The pair of pay status and delivery type picks the line: P with 1 puts 20 on B3, P with 4
    // puts 6 on El, and C with 1 puts 9 on D4. None of them is added to line A.
    for (const auto& [id, pay, type, count] : {std::tuple{1, "P", 1, 20}, std::tuple{2, "P", 4, 6},
                                               std::tuple{3, "C", 1, 9}})
        stats("insert into TBL_FORM_3526_STATS (FORM_3526_STATS_ID, CLOSE_ISSUE_DATE, PAY_STATUS, DELIVERY_TYPE_ID, "
              "AUDIT_COUNT) values (" +
                  std::to_string(id) + ", :D, '" + pay + "', " + std::to_string(type) + ", " + std::to_string(count) +
                  ")",
              first);
    // A close outside the year adds nothing.
    Rack(begin - 1, 999, 0, "0");

    TForm3526Sums sums;
    ASSERT_TRUE(EstimateForm3526(list.dbcList, begin, first, sums));
    EXPECT_EQ(sums.Issues, 2);
    const struct {
        TForm3526Line line;
        std::int64_t year, issue;
    } expected[] = {
        {lnA, 13 + 100 + 50 + 40, 13 + 100},
        {lnB3, 10 + 90 + 42 + 36 + 20, 10 + 90 + 20},
        {lnD4, 3 + 3 + 9, 3 + 9},
        {lnG, 10 + 5 + 4, 10},
        {lnEl, 6, 6},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(sums.Year[e.line], e.year) << kForm3526LineNames[e.line];
        EXPECT_EQ(sums.Issue[e.line], e.issue) << kForm3526LineNames[e.line];
    }
    // No archived statistics on the date, or a date outside the year: no estimate.
    EXPECT_FALSE(EstimateForm3526(list.dbcList, begin, first + 1, sums));
    // This date now has both an archive and a rack row, so the refusal that follows can come only
    // from its lying before the year.
    ArchiveZX(begin - 1, "");
    EXPECT_FALSE(EstimateForm3526(list.dbcList, begin, begin - 1, sums));
    EXPECT_EQ(sums.Issues, 2);  // untouched
}

TEST_F(Form3526, TheDialogShowsDefaultsEstimatesAndStoresWhatOKReads)
{
    FillYear();
    // For a working date of 11/04/2025 the dialog is expected to offer 10/01/2025 as the filing
    // date and the year beginning 10/01/2024, which is the year FillYear fills.
    SetWorkingDate(true, EncodeDate(2025, 11, 4));
    SetConfigString("List.LastCloseIssueDate", "10/02/2024");
    SetConfigString("List.Publication.Name", "The Weekly");
    // A stored total that differs from the estimate: it shows as 7 at first, and Use Estimates
    // must later overwrite it with 0.
    SetConfigInt("List.Publication.Form3526Totals.LineGCol1", 7);
    auto dialog = Dialog();
    dialog->show();
    EXPECT_EQ(dialog->dp3526FilingDate->date(), QDate(2025, 10, 1));
    EXPECT_EQ(dialog->dp3526YrBeginningDate->date(), QDate(2024, 10, 1));
    EXPECT_EQ(dialog->cb3526IssueDate->currentText(), "10/02/2024");
    EXPECT_EQ(dialog->Edit("tePAName")->text(), "The Weekly");
    EXPECT_FALSE(dialog->Edit("tePAName")->isEnabled());
    EXPECT_EQ(dialog->TotalCol1[lnG]->text(), "7");
    EXPECT_FALSE(dialog->btnUseCalcTtls->isEnabled());
    EXPECT_FALSE(dialog->dp3526PubDate->isEnabled());

    // A typed issue date that is no date has no issue.
    dialog->cb3526IssueDate->setEditText("next week");
    dialog->btnCalcTtls->click();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "No Issue for date requested.");
    EXPECT_FALSE(dialog->btnUseCalcTtls->isEnabled());

    // A date typed without its leading zero is accepted too, and OK stores it as 10/02/2024.
    dialog->cb3526IssueDate->setEditText("10/2/2024");
    dialog->btnCalcTtls->click();
    EXPECT_EQ(dialog->EstimateCol1[lnA]->text(), "1003");
    // The second column is the chosen issue alone, 1,026 + 100 + 10, while the first is the year's
    // average.
    EXPECT_EQ(dialog->EstimateCol2[lnA]->text(), "1136");
    EXPECT_EQ(dialog->Label95->text(), " ");
    EXPECT_EQ(dialog->TotalCol1[lnA]->text(), "0");  // estimates reach the edits only through Use Estimates
    dialog->btnUseCalcTtls->click();
    EXPECT_EQ(dialog->TotalCol1[lnA]->text(), "1003");
    EXPECT_EQ(dialog->TotalCol1[lnG]->text(), "0");

    dialog->TotalCol2[lnEl]->setText("many");  // not a number: stored as 0
    dialog->TotalCol2[lnD4]->setText("12");
    dialog->Edit("teHdqLine1")->setText("  1 Press Row ");
    dialog->Edit("te3536ContactName")->setText("Pat");
    dialog->te3526ContactTelephone->setText("(913) 555-0100");
    // click() also emits clicked, which setChecked() would not, so the box behaves as it does
    // under a user's hand and the publication date becomes editable.
    dialog->cbSOPublished->click();
    EXPECT_TRUE(dialog->dp3526PubDate->isEnabled());
    dialog->cbNoBondHolders->setChecked(true);
    dialog->actOKExecute();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The fixed working date is shared state outside the dialog and has to be released once the
    // dialog is done with it.
    SetWorkingDate(false, 0);

    // The program's own tree reads what the dialog's tree wrote to the list.
    EXPECT_EQ(GetConfigInt("List.Publication.Form3526Totals.LineACol1"), 1003);
    EXPECT_EQ(GetConfigInt("List.Publication.Form3526Totals.LineACol2"), 1136);
    EXPECT_EQ(GetConfigInt("List.Publication.Form3526Totals.LineD4Col2"), 12);
    EXPECT_EQ(GetConfigInt("List.Publication.Form3526Totals.LineElCol2"), 0);
    EXPECT_EQ(GetConfigString("List.Publication.Headquarters.Address.Line1"), "1 Press Row");
    EXPECT_EQ(GetConfigString("List.Publication.StatementofOwnership.ContactPerson"), "Pat");
    // The telephone number is stored as bare digits, without the punctuation typed into the edit.
    EXPECT_EQ(GetConfigString("List.Publication.StatementofOwnership.ContactTelephone"), "9135550100");
    EXPECT_EQ(GetConfigString("List.Publication.StatementofOwnership.FilingDate"), "10/01/2025");
    EXPECT_EQ(GetConfigString("List.Publication.StatementofOwnership.IssueDate"), "10/02/2024");
    EXPECT_EQ(GetConfigString("List.Publication.StatementofOwnership.YearBeginDate"), "10/01/2024");
    EXPECT_TRUE(GetConfigBool("List.Publication.StatementofOwnership.PublishSO"));
    EXPECT_TRUE(GetConfigBool("List.Publication.BondHolder.None"));
    EXPECT_EQ(GetConfigString("List.Publication.Name"), "The Weekly");
    EXPECT_EQ(ListConfigTree, nullptr);  // the dialog's own tree went with its closing
}

TEST_F(Form3526, TheYearsIssueChoicesAreItsArchivedClosesNewestFirst)
{
    FillYear();
    ArchiveZX(begin - 1, "");  // the year before
    auto dialog = Dialog();
    dialog->show();
    // Typed before the choices are refilled, to show that the refill leaves the chosen issue
    // alone.
    dialog->cb3526IssueDate->setEditText("10/09/2024");
    dialog->dp3526YrBeginningDate->setDate(QDate(2024, 10, 1));
    // The handler is called directly, so the choices are filled whether or not setDate changed the
    // date shown.
    dialog->dp3526YrBeginningDateChange();
    // That is 52 weekly closes plus the second sort; the close on 09/30/2024 is left out.
    ASSERT_EQ(dialog->cb3526IssueDate->count(), 53);  // the first close's two sorts are two rows
    // The last close is 51 weeks, or 357 days, after 10/02/2024.
    EXPECT_EQ(dialog->cb3526IssueDate->itemText(0), "09/24/2025");
    EXPECT_EQ(dialog->cb3526IssueDate->itemText(52), "10/02/2024");
    EXPECT_EQ(dialog->cb3526IssueDate->currentText(), "10/09/2024");
    dialog->actCancelExecute();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}
