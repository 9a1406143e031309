// The list export's run and its two file writers.
#include "shell/dialogs/VxListExport.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>

namespace {

std::string SingleLine(std::string sql)
{
    for (std::size_t at; (at = sql.find("\r\n")) != std::string::npos;) sql.replace(at, 2, " ");
    return sql;
}

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TExportValue ValueOf(TVxFBField field)
{
    TExportValue value;
    if (field.IsNull()) return value;
    value.null = false;
    value.text = field.AsString();
    const auto kind = field.Value().GetKind();
    if (kind == TVxFBValue::Kind::Integer || kind == TVxFBValue::Kind::Decimal || kind == TVxFBValue::Kind::Double) {
        value.number = true;
        value.value = field.Value().AsDouble();
    }
    return value;
}

TExportValue TextValue(const std::string& text)
{
    TExportValue value;
    value.null = false;
    value.text = text;
    return value;
}

TExportValue NumberValue(const std::string& text, double number)
{
    TExportValue value = TextValue(text);
    value.number = true;
    value.value = number;
    return value;
}

// The subscriber's password at the online service never leaves the list in
// clear: a file shows only that one is set.
constexpr const char* kSecretColumn = "WEB_PASSWORD";
constexpr const char* kMaskedSecret = "********";

// The rows the workbook's worksheet holds; -1 when it cannot be read. The
// workbook library drops, without a word, the rows its working files in the
// temporary folder could not take, so a workbook is read back before it
// takes its name.
long long WorksheetRows(const std::string& workbook)
{
    unzFile zip = unzOpen(workbook.c_str());
    if (!zip) return -1;
    long long rows = -1;
    if (unzLocateFile(zip, "xl/worksheets/sheet1.xml", 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        rows = 0;
        const std::string tag = "<row ";
        std::string tail;
        std::vector<char> block(1 << 16);
        int read = 0;
        while ((read = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()))) > 0) {
            const std::string text = tail + std::string(block.data(), static_cast<std::size_t>(read));
            for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + tag.size())) ++rows;
            tail = text.substr(text.size() - std::min(text.size(), tag.size() - 1));
        }
        if (read < 0) rows = -1;
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return rows;
}

TExportValue MaskedSecret(const TExportValue& value)
{
    return value.null || value.text.empty() ? TExportValue {} : TextValue(kMaskedSecret);
}

}  // namespace

// ---------------------------------------------------------------- CSV

TCsvExportWriter::TCsvExportWriter(const std::string& fileName)
    : fileName_(fileName), output_(fileName, vxos::StagedOutput::Access::Private)
{
}

TCsvExportWriter::~TCsvExportWriter() = default;

std::string TCsvExportWriter::Quoted(const std::string& value)
{
    if (value.find_first_of(",\r\n\"") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void TCsvExportWriter::WriteRow(const std::vector<TExportValue>& row)
{
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) line += ',';
        if (!row[i].null) line += Quoted(row[i].text);
    }
    line += "\r\n";
    output_.Write(line);
}

void TCsvExportWriter::Finish() { output_.Commit(); }

// ---------------------------------------------------------------- xlsx

struct TXlsxExportWriter::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_row_t row = 0;
    long long rowsWithCells = 0;      // the rows the worksheet must hold
    std::vector<std::size_t> widths;  // of the header row's columns
};

TXlsxExportWriter::TXlsxExportWriter(const std::string& fileName)
    : fileName_(fileName), output_(fileName, vxos::StagedOutput::Access::Private), book_(std::make_unique<Book>())
{
    // Rows go straight to disk: memory stays flat however long the list.
    // The workbook is written by name into the staged file.
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    book_->workbook = workbook_new_opt(output_.Path().c_str(), &options);
    if (book_->workbook) book_->sheet = workbook_add_worksheet(book_->workbook, nullptr);
    if (!book_->sheet) throw EVxException("Unable to create " + fileName);
}

TXlsxExportWriter::~TXlsxExportWriter()
{
    if (book_->workbook) workbook_close(book_->workbook);
}

void TXlsxExportWriter::WriteRow(const std::vector<TExportValue>& row)
{
    const bool header = book_->row == 0;
    if (header) book_->widths.assign(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
        const TExportValue& cell = row[c];
        if (cell.null) continue;
        const auto column = static_cast<lxw_col_t>(c);
        lxw_error result;
        if (cell.number) {
            result = worksheet_write_number(book_->sheet, book_->row, column, cell.value, nullptr);
        } else {
            const QByteArray utf8 = vxui::ToQt(cell.text).toUtf8();
            result = worksheet_write_string(book_->sheet, book_->row, column, utf8.constData(), nullptr);
        }
        if (result != LXW_NO_ERROR) throw EVxException(lxw_strerror(result));
        if (c < book_->widths.size()) book_->widths[c] = std::max(book_->widths[c], cell.text.size());
    }
    if (std::any_of(row.begin(), row.end(), [](const TExportValue& cell) { return !cell.null; })) ++book_->rowsWithCells;
    ++book_->row;
}

void TXlsxExportWriter::Finish()
{
    for (std::size_t c = 0; c < book_->widths.size(); ++c)
        worksheet_set_column(book_->sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             static_cast<double>(std::min<std::size_t>(book_->widths[c] + 2, 60)), nullptr);
    lxw_workbook* workbook = book_->workbook;
    book_->workbook = nullptr;
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) throw EVxException("Unable to write " + fileName_ + ": " + lxw_strerror(result));
    if (WorksheetRows(output_.Path()) != book_->rowsWithCells)
        throw EVxException("Unable to write " + fileName_ +
                           ": rows were lost in the workbook's working files (a full temporary folder, or the file "
                           "size limit).");
    output_.Commit();
}

// ---------------------------------------------------------------- the run

TListExport::TListExport(TPdmList& list) : list_(list) {}

std::string TListExport::AllColumnsSql(const std::string& shownSql)
{
    const std::string sql = SingleLine(shownSql);
    // Positions are found in capitals; the statement keeps its own case, so
    // texts compared in a filter stay as they were written.
    const std::string upper = Upper(sql);
    const std::size_t select = upper.find("SELECT ");
    std::size_t from = upper.find(" FROM TBL_");
    if (from == std::string::npos) from = upper.find(" FROM  TBL_");
    if (from == std::string::npos) {
        const std::size_t table = upper.find("TBL_ADDRESS TBL");
        if (table != std::string::npos && table >= 5) from = table - 5;
    }
    if (select == std::string::npos || from == std::string::npos || from < select + 7) return sql;
    return sql.substr(0, select + 7) + "*" + sql.substr(from);
}

int TListExport::OutputColumn(int column, int leading)
{
    return column < leading ? column : column + kExtraColumns;
}

int TListExport::Run(TExportWriter& writer, IExportProgress& progress)
{
    TVxFBTransaction& tr = list_.ibtList;
    if (!tr.InTransaction()) tr.StartTransaction();

    progress.Line("Getting record count");
    int recordCount = Source.recordCount;
    if (Choice == 0) {
        TVxFBQuery count(list_.dbcList, tr);
        count.SetSQL("select count(*) as RECORDCOUNT from TBL_ADDRESS");
        count.ExecQuery();
        recordCount = count.Fields(0).AsInteger();
        count.Close();
    }

    // A list without the extra e-mail table exports without them.
    std::unique_ptr<TVxFBQuery> emails = std::make_unique<TVxFBQuery>(list_.dbcList, tr);
    try {
        emails->SetSQL("select count(*) as emailcount from tbl_email");
        emails->ExecQuery();
        emails->Close();
        emails->SetSQL("select EMAIL_ID, EMAIL from tbl_email where ADDRESS_ID = :ADDRESS_ID order by EMAIL_ID");
    } catch (const EVxException&) {
        emails.reset();
    }

    progress.Line("Selecting records");
    TVxFBQuery records(list_.dbcList, tr);
    std::vector<std::string> names;
    std::vector<int> map;  // output column -> query column
    int leading = kLeadingColumns;
    if (Choice == 0) {
        records.SetSQL("select * from TBL_ADDRESS TBL order by ADDRESS_ID");
        records.ExecQuery();
    } else {
        records.SetSQL(Choice == 1 ? AllColumnsSql(Source.selectSql) : SingleLine(Source.selectSql));
        if (Source.bindParams) Source.bindParams(records);
        records.ExecQuery();
    }
    if (Choice == 2) {
        names = Source.displayedColumns;
        if (names.empty() || names.front() != "ADDRESS_ID") names.insert(names.begin(), "ADDRESS_ID");
        for (const std::string& name : names) map.push_back(records.FieldIndex(name));
        leading = static_cast<int>(names.size());
    } else {
        for (int c = 0; c < records.FieldCount(); ++c) {
            names.push_back(records.Column(c).Name);
            map.push_back(c);
        }
    }
    const int columns = static_cast<int>(names.size());
    leading = std::min(leading, columns);

    progress.Task(CsvMode ? "Exporting subscriber records to CSV File" : "Exporting subscriber records to Excel",
                  recordCount);
    std::vector<TExportValue> row(columns + kExtraColumns);
    int emailColumn = -1, noteColumn = -1, secretColumn = -1;
    for (int c = 0; c < columns; ++c) {
        row[OutputColumn(c, leading)] = TextValue(names[c]);
        if (c < leading && names[c] == "EMAIL" && emails) emailColumn = c;
        if (c < leading && names[c] == "NOTE") noteColumn = c;
        if (names[c] == kSecretColumn) secretColumn = c;
    }
    row[leading] = TextValue("LAST_PAYMENT_DATE");
    row[leading + 1] = TextValue("LAST_PAYMENT_AMOUNT");
    row[leading + 2] = TextValue("LAST_PAYMENT_TERM");
    if (StopRequested) throw ECancelException();
    writer.WriteRow(row);

    int exported = 0;
    for (; !records.Eof(); records.Next()) {
        if (StopRequested) throw ECancelException();
        for (int c = 0; c < columns; ++c)
            row[OutputColumn(c, leading)] = map[c] < 0 ? TExportValue {} : ValueOf(records.Fields(map[c]));
        const int addressId = records.Fields(map.front() < 0 ? 0 : map.front()).AsInteger();
        if (emailColumn >= 0) {
            TExportValue& cell = row[OutputColumn(emailColumn, leading)];
            emails->ParamByName("ADDRESS_ID").SetAsInteger(addressId);
            emails->ExecQuery();
            for (; !emails->Eof(); emails->Next()) {
                const std::string extra = emails->Fields(1).AsString();
                cell = TextValue(cell.null ? extra : cell.text + ";" + extra);
            }
            emails->Close();
        }
        if (noteColumn >= 0 && CsvMode && BlankNote) row[OutputColumn(noteColumn, leading)] = TExportValue {};
        if (secretColumn >= 0) {
            TExportValue& secret = row[OutputColumn(secretColumn, leading)];
            secret = MaskedSecret(secret);
        }
        row[leading] = row[leading + 1] = row[leading + 2] = TExportValue {};
        if (LastPayment) {
            if (const std::optional<TLastPayment> payment = LastPayment(addressId)) {
                row[leading] = TextValue(DateToStrUS(payment->date));
                row[leading + 1] = NumberValue(payment->amount.ToString(), payment->amount.ToDouble());
                if (payment->term) row[leading + 2] = NumberValue(std::to_string(*payment->term), *payment->term);
            }
        }
        try {
            writer.WriteRow(row);
            ++exported;
        } catch (const EVxException& e) {
            std::string message =
                CsvMode ? std::string(e.what()) + "\r\n\r\nWhile writing to CSV file:\r\n" + writer.FileName()
                        : "Subscriber record with ID " + std::to_string(addressId) +
                              " contains a value that cannot be exported to Excel.";
            if (ListColumnsOnError) {
                message += "\r\n";
                for (int c = 0; c < records.FieldCount(); ++c)
                    message += "\r\n" + records.Column(c).Name + ": " +
                               (records.Column(c).Name == kSecretColumn ? MaskedSecret(ValueOf(records.Fields(c))).text
                                                                        : records.Fields(c).AsString());
            }
            if (!progress.RowFailed(message)) StopRequested = true;
        }
        progress.Line("Exported record " + std::to_string(addressId));
    }
    records.Close();
    progress.Line("Exported " + std::to_string(recordCount) + " records");
    writer.Finish();
    return exported;
}
