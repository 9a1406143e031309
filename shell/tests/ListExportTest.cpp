// The list export on a real list: the column layout with the payment
// columns after the 167th address column, the CSV quoting, the extra e-mail
// addresses, the shown records and displayed columns of the finder, the
// workbook read back by an independent reader, and a stop or a cancelled
// file dialog that leave no file.
#include "shell/dialogs/TPdgExport.h"
#include "shell/dialogs/VxListExport.h"

#include "session/tests/SessionListSupport.h"

#include "platform/fb/TVxFBQuery.h"
#include "session/tests/NewTestList.h"

#include <QRadioButton>

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// The fields of one CSV line (quotes undone); lines end with CR LF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field), field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(field), field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    rows.pop_back();  // after the last CR LF
    return rows;
}

int IndexOf(const std::vector<std::string>& row, const std::string& name)
{
    const auto at = std::find(row.begin(), row.end(), name);
    return at == row.end() ? -1 : static_cast<int>(at - row.begin());
}

// Records the lines; may ask for a stop after some records.
class Progress : public IExportProgress {
public:
    std::atomic<bool>* stop = nullptr;
    int stopAfter = -1;
    std::vector<std::string> lines;
    void Task(const std::string& text, int) override { lines.push_back(text); }
    void Line(const std::string& text) override
    {
        lines.push_back(text);
        if (stop && text.rfind("Exported record ", 0) == 0 && --stopAfter == 0) *stop = true;
    }
    bool RowFailed(const std::string& message) override
    {
        lines.push_back(message);
        return true;
    }
};

class ListExportTest : public ::testing::Test, protected ListModules {
protected:
    AnsweredBoxes boxes;
    std::string path;
    int addressColumns = 0;

    void SetUp() override
    {
        path = home / "lists/Export.zcl";
        ASSERT_EQ(sessiontest::NewTestList(list, path), path);
        ExecSql(path, {
            "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, EMAIL) values (1, 'Adams', null)",
            "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, EMAIL, WEB_PASSWORD) "
            "values (2, 'Baker', 'z@example.com', 'hunter2')",
            "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, EMAIL, NOTE) values (3, 'a,\"b\" c', null, 'line1\r\nline2')",
            "insert into TBL_EMAIL (ADDRESS_ID, EMAIL) values (1, 'x@example.com')",
            "insert into TBL_EMAIL (ADDRESS_ID, EMAIL) values (1, 'y@example.com')",
            "insert into TBL_EMAIL (ADDRESS_ID, EMAIL) values (2, 'x@example.com')",
            "insert into TBL_EMAIL (ADDRESS_ID, EMAIL) values (2, 'y@example.com')",
        });
        addressColumns = static_cast<int>(
            std::stoi(Column(path, "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'TBL_ADDRESS'")
                          .at(0)));
        list.OpenList(path);
    }

    // As the finder hands over its search: a select over TBL_ADDRESS TBL with its query bound.
    static TExportSource FinderSource()
    {
        TExportSource source;
        source.selectSql = "select TBL.ADDRESS_ID ADDRESS_ID,\r\n TBL.NAME_LAST NAME, substring(TBL.ZIP from 1 for 5) ZIP "
                           "from TBL_ADDRESS TBL where upper(TBL.NAME_LAST) like upper(:QUERY) "
                           "and TBL.NAME_LAST <> 'adams' order by TBL.ADDRESS_ID";
        source.bindParams = [](TVxFBQuery& q) { q.ParamByName("QUERY").SetAsString("%a%"); };
        source.recordCount = 3;
        source.displayedColumns = {"NAME", "ZIP"};
        return source;
    }

    static void Prepare(TListExport& run, int choice)
    {
        run.Choice = choice;
        run.LastPayment = [](int addressId) -> std::optional<TLastPayment> {
            if (addressId != 1) return std::nullopt;
            TLastPayment payment;
            payment.date = EncodeDate(2024, 3, 2);
            payment.amount = Currency::FromRaw(125000);
            payment.term = 12;
            return payment;
        };
        run.Source = FinderSource();
    }
};

}  // namespace

TEST_F(ListExportTest, AllRecordsPutThePaymentColumnsAfterThe167thAndQuoteWhatNeedsIt)
{
    TListExport run(list);
    Prepare(run, 0);
    Progress progress;
    {
        TCsvExportWriter csv(home / "all.csv");
        EXPECT_EQ(run.Run(csv, progress), 3);
    }
    const std::string text = ReadFile(home / "all.csv");
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    const auto rows = ParseCsv(text);
    ASSERT_EQ(rows.size(), 4u);
    const auto& header = rows[0];
    ASSERT_GT(addressColumns, 167);
    EXPECT_EQ(static_cast<int>(header.size()), addressColumns + 3);
    EXPECT_EQ(header[167], "LAST_PAYMENT_DATE");
    EXPECT_EQ(header[168], "LAST_PAYMENT_AMOUNT");
    EXPECT_EQ(header[169], "LAST_PAYMENT_TERM");
    EXPECT_EQ(header[0], "ADDRESS_ID");
    for (const auto& row : rows) EXPECT_EQ(row.size(), header.size());

    const int email = IndexOf(header, "EMAIL"), name = IndexOf(header, "NAME_LAST"), note = IndexOf(header, "NOTE");
    EXPECT_EQ(rows[1][email], "x@example.com;y@example.com");
    EXPECT_EQ(rows[2][email], "z@example.com;x@example.com;y@example.com");
    EXPECT_EQ(rows[3][email], "");
    EXPECT_EQ(rows[3][name], "a,\"b\" c");
    EXPECT_EQ(rows[3][note], "line1\r\nline2");
    EXPECT_NE(text.find(",\"a,\"\"b\"\" c\","), std::string::npos);  // enclosed, inner quotes doubled
    EXPECT_NE(text.find(",Adams,"), std::string::npos);                // bare
    EXPECT_EQ(rows[1][167], "03/02/2024");
    EXPECT_EQ(rows[1][168], "12.5");
    EXPECT_EQ(rows[1][169], "12");
    EXPECT_EQ(rows[2][167], "");
    EXPECT_EQ(progress.lines.back(), "Exported 3 records");
    // The web password says only whether one is set.
    const int password = IndexOf(header, "WEB_PASSWORD");
    ASSERT_GE(password, 0);
    EXPECT_EQ(rows[1][password], "");
    EXPECT_EQ(rows[2][password], "********");
    EXPECT_EQ(text.find("hunter2"), std::string::npos);

    run.BlankNote = true;
    {
        TCsvExportWriter csv(home / "blank.csv");
        run.Run(csv, progress);
    }
    EXPECT_EQ(ParseCsv(ReadFile(home / "blank.csv"))[3][note], "");
}

TEST_F(ListExportTest, ShownRecordsAndDisplayedColumnsFollowTheFinder)
{
    TListExport all(list);
    Prepare(all, 1);
    Progress progress;
    {
        TCsvExportWriter csv(home / "shown.csv");
        // Three match the query; the filter's 'adams' keeps its case, so Adams stays.
        EXPECT_EQ(all.Run(csv, progress), 3);
    }
    auto rows = ParseCsv(ReadFile(home / "shown.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(static_cast<int>(rows[0].size()), addressColumns + 3);
    EXPECT_EQ(rows[1][0], "1");
    EXPECT_EQ(rows[3][0], "3");

    TListExport displayed(list);
    Prepare(displayed, 2);
    {
        TCsvExportWriter csv(home / "displayed.csv");
        displayed.Run(csv, progress);
    }
    rows = ParseCsv(ReadFile(home / "displayed.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string> {"ADDRESS_ID", "NAME", "ZIP", "LAST_PAYMENT_DATE",
                                                  "LAST_PAYMENT_AMOUNT", "LAST_PAYMENT_TERM"}));
    EXPECT_EQ(rows[2][1], "Baker");

    EXPECT_EQ(TListExport::AllColumnsSql("select a, b from TBL_ADDRESS TBL where x = 'q'"),
              "select * from TBL_ADDRESS TBL where x = 'q'");
    EXPECT_EQ(TListExport::AllColumnsSql("SELECT A FROM  TBL_ADDRESS TBL"), "SELECT * FROM  TBL_ADDRESS TBL");
}

TEST_F(ListExportTest, TheWorkbookReadsBackInAnIndependentReader)
{
    TListExport run(list);
    Prepare(run, 0);
    run.CsvMode = false;
    Progress progress;
    {
        TXlsxExportWriter book(home / "all.xlsx");
        run.Run(book, progress);
    }
    const std::string script = home.Write(
        "read.py",
        "import openpyxl, sys\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "rows = list(ws.iter_rows(values_only=True))\n"
        "print(len(rows), len(rows[0]), rows[0][167], rows[1][167], rows[1][168], rows[1][169])\n"
        "h = list(rows[0])\n"
        "print(rows[1][h.index('EMAIL')] + '|' + rows[3][h.index('NAME_LAST')])\n"
        "print(rows[2][h.index('WEB_PASSWORD')])\n");
    const std::string out = Capture("/usr/bin/python3 '" + script + "' '" + home / "all.xlsx" + "' 2>&1");
    EXPECT_EQ(out, std::to_string(4) + " " + std::to_string(addressColumns + 3) +
                       " LAST_PAYMENT_DATE 03/02/2024 12.5 12\nx@example.com;y@example.com|a,\"b\" c\n********\n");
}

TEST_F(ListExportTest, AStoppedExportLeavesNoFile)
{
    for (const bool csvMode : {true, false}) {
        const std::string target = home / (csvMode ? "stopped.csv" : "stopped.xlsx");
        TListExport run(list);
    Prepare(run, 0);
        run.CsvMode = csvMode;
        Progress progress;
        progress.stop = &run.StopRequested;
        progress.stopAfter = 1;
        EXPECT_THROW(
            {
                std::unique_ptr<TExportWriter> writer;
                if (csvMode) writer = std::make_unique<TCsvExportWriter>(target);
                else writer = std::make_unique<TXlsxExportWriter>(target);
                run.Run(*writer, progress);
            },
            ECancelException);
        EXPECT_FALSE(Exists(target));
    }
    EXPECT_EQ(Listing(home.path()), "config\ndata\nlists\nmachine\ntmp\n");  // no half-written file either
}

TEST_F(ListExportTest, TheDialogExportsTheChosenRecordsAndCancelWritesNothing)
{
    App();
    TPdgExport dialog;
    dialog.List = &list;
    dialog.CsvMode = true;
    dialog.Source = FinderSource();
    dialog.FormShow();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Export to CSV File");
    EXPECT_EQ(dialog.Choice(), 1);
    EXPECT_TRUE(dialog.RadioButton3->isEnabled());

    dialog.ChooseFile = [](const std::string&, const std::string& filter) {
        EXPECT_EQ(filter, "CSV files|*.csv");
        return std::string();
    };
    dialog.actExportExecute();
    EXPECT_TRUE(dialog.WrittenFile().empty());
    EXPECT_TRUE(boxes.Shown().empty());  // a cancelled file dialog says nothing

    const std::string target = home / "dialog.xlsx";
    std::string opened;
    dialog.CsvMode = false;
    dialog.FormShow();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Export to Excel");
    dialog.RadioButton1->setChecked(true);
    dialog.ChooseFile = [&target](const std::string&, const std::string&) { return target; };
    dialog.OpenDocument = [&opened](const std::string& file) { opened = file; };
    dialog.actExportExecute();
    EXPECT_EQ(dialog.WrittenFile(), target);
    EXPECT_EQ(opened, target);
    EXPECT_TRUE(Exists(target));
    EXPECT_TRUE(boxes.Shown().empty());

    dialog.Source.displayedColumns.clear();
    dialog.FormShow();
    EXPECT_FALSE(dialog.RadioButton3->isEnabled());
}
