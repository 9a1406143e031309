#include "online/ptm/TPdgProcessPTM.h"

#include "online/tasks/utSecureComm.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "platform/ui/EventWait.h"
#include "platform/os/StagedOutput.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <fstream>

TPdgProcessPTM* dgProcessPTM = nullptr;

namespace {

bool IsSet(const std::string& flag)
{
    return !flag.empty() && flag != "F";
}

// The date an ignored row carries instead of a submission time.
TDateTime IgnoredDate()
{
    return EncodeDate(1900, 1, 1);
}

}  // namespace

TPdgProcessPTM::TPdgProcessPTM(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("dgProcessPTM");
    setWindowTitle("Submit Print to Mail");
    resize(560, 360);
    auto* layout = new QVBoxLayout(this);
    MDBGrid1 = new QTableWidget(0, 4, this);
    MDBGrid1->setObjectName("MDBGrid1");
    MDBGrid1->setHorizontalHeaderLabels({"Process", "Ignore", "Close Issue Date", "Report Name"});
    MDBGrid1->setColumnWidth(0, kProcessWidth);
    MDBGrid1->setColumnWidth(1, kIgnoreWidth);
    MDBGrid1->setColumnWidth(2, 170);
    MDBGrid1->horizontalHeader()->setStretchLastSection(true);
    MDBGrid1->verticalHeader()->hide();
    MDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(MDBGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        int x = 0;
        for (int c = 0; c < column; ++c)
            x += MDBGrid1->columnWidth(c);
        MDBGrid1CellClick(row, x + MDBGrid1->columnWidth(column) / 2);
    });
    layout->addWidget(MDBGrid1);
    CheckBox1 = new QCheckBox("&Show Ignored", this);
    CheckBox1->setObjectName("CheckBox1");
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    layout->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("btnOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCancel");
    connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    dgProcessPTM = this;
}

TPdgProcessPTM::~TPdgProcessPTM()
{
    CloseRows(false);
    if (dgProcessPTM == this)
        dgProcessPTM = nullptr;
}

void TPdgProcessPTM::FormActivate()
{
    TPVxDialog::FormActivate();
    CheckBox1->setChecked(false);
    CloseRows(false);
    if (!dmList || !dmList->IsListOpen())
        return;
    ibtReports_ = std::make_unique<TVxFBTransaction>(dmList->dbcList, TVxFBTransaction::Mode::ReadWrite);
    OpenRows();
    MDBGrid1->setFocus();
}

void TPdgProcessPTM::FormClose()
{
    TPVxDialog::FormClose();
    CloseRows(false);
}

void TPdgProcessPTM::CloseRows(bool commit)
{
    if (ibtReports_ && ibtReports_->InTransaction()) {
        if (commit)
            ibtReports_->Commit();
        else
            ibtReports_->Rollback();
    }
    ibtReports_.reset();
    rows_.clear();
}

void TPdgProcessPTM::OpenRows()
{
    rows_.clear();
    TVxFBQuery q(dmList->dbcList, *ibtReports_);
    q.SetSQL("select POSTAL_REP_ARCHIVE_ID, PROCESS, IGNORE, CLOSE_DATE, DISPLAY_REPORT_NAME "
             "from TBL_POSTAL_REP_ARCHIVE where CLOSE_DATE is not null and DISPLAY_REPORT_NAME is not null "
             "and REPORT_TYPE = 'SRPF' and (IGNORE is null or IGNORE = 'F' or IGNORE = :IGNORED) "
             "and (PRINTED_DATE is null or PRINTED_DATE = '1900-01-01') order by CLOSE_DATE");
    q.ParamByName("IGNORED").SetAsString(CheckBox1->isChecked() ? "T" : "F");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TPtmRow row;
        row.id = q.FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger();
        row.process = q.FieldByName("PROCESS").AsString();
        row.ignore = q.FieldByName("IGNORE").AsString();
        row.closeDate = q.FieldByName("CLOSE_DATE").AsDateTime();
        row.reportName = q.FieldByName("DISPLAY_REPORT_NAME").AsString();
        rows_.push_back(row);
    }
    q.Close();
    current_ = 0;
    FillGrid();
}

void TPdgProcessPTM::FillGrid()
{
    MDBGrid1->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const TPtmRow& row = rows_[std::size_t(r)];
        auto check = [](bool on) {
            auto* item = new QTableWidgetItem;
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            return item;
        };
        MDBGrid1->setItem(r, 0, check(row.process == "T"));
        MDBGrid1->setItem(r, 1, check(row.ignore == "T"));
        MDBGrid1->setItem(r, 2, new QTableWidgetItem(
                                    vxui::ToQt(FormatDateTimeUS("mm/dd/yyyy hh:nn:ss ampm", row.closeDate))));
        MDBGrid1->setItem(r, 3, new QTableWidgetItem(vxui::ToQt(row.reportName)));
    }
    if (!rows_.empty())
        MDBGrid1->selectRow(current_);
}

void TPdgProcessPTM::CheckBox1Click()
{
    if (!ibtReports_)
        return;
    OpenRows();
}

void TPdgProcessPTM::MDBGrid1CellClick(int row, int x)
{
    current_ = row;
    if (x > 0 && x < kProcessWidth)
        actProcessExecute();
    else if (x > kProcessWidth && x < kProcessWidth + kIgnoreWidth)
        actIgnoreExecute();
}

void TPdgProcessPTM::MDBGrid1KeyDown(int key)
{
    if (key == Qt::Key_Space)
        actProcessExecute();
}

void TPdgProcessPTM::WriteFlags(const TPtmRow& row, bool clearPrinted, bool setIgnoredDate)
{
    TVxFBQuery q(dmList->dbcList, *ibtReports_);
    std::string sql = "update TBL_POSTAL_REP_ARCHIVE set PROCESS = :PROCESS, IGNORE = :IGNORE";
    if (clearPrinted || setIgnoredDate)
        sql += ", PRINTED_DATE = :PRINTED_DATE";
    q.SetSQL(sql + " where POSTAL_REP_ARCHIVE_ID = :ID");
    auto flag = [](TVxFBParam& p, const std::string& value) {
        if (value.empty())
            p.Clear();
        else
            p.SetAsString(value);
    };
    flag(q.ParamByName("PROCESS"), row.process);
    flag(q.ParamByName("IGNORE"), row.ignore);
    if (setIgnoredDate)
        q.ParamByName("PRINTED_DATE").SetAsDateTime(IgnoredDate());
    else if (clearPrinted)
        q.ParamByName("PRINTED_DATE").Clear();
    q.ParamByName("ID").SetAsInteger(row.id);
    q.ExecQuery();
    q.Close();
}

void TPdgProcessPTM::actProcessExecute()
{
    if (rows_.empty() || !ibtReports_)
        return;
    TPtmRow& row = rows_[std::size_t(current_)];
    if (IsSet(row.process)) {
        row.process = "F";
    } else {
        row.process = "T";
        if (row.ignore == "T")
            row.ignore = "F";
    }
    WriteFlags(row, false, false);
    FillGrid();
}

void TPdgProcessPTM::actIgnoreExecute()
{
    if (rows_.empty() || !ibtReports_)
        return;
    TPtmRow& row = rows_[std::size_t(current_)];
    if (IsSet(row.ignore)) {
        row.ignore = "F";
        WriteFlags(row, true, false);
    } else {
        row.ignore = "T";
        if (row.process == "T")
            row.process = "F";
        WriteFlags(row, false, true);
    }
    FillGrid();
}

bool TPdgProcessPTM::SubmitRow(TPtmRow& row)
{
    const std::string file = GetUniqueTempFileName(".ptm");
    {
        TVxFBQuery q(dmList->dbcList, *ibtReports_);
        q.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ID");
        q.ParamByName("ID").SetAsInteger(row.id);
        q.ExecQuery();
        // The file goes to the service whole or not at all.
        vxos::StagedOutput out(file);
        out.Write(q.Eof() ? std::string() : q.Fields(0).AsBlob());
        out.Commit();
        q.Close();
    }
    TPVxStatusDialog* progress = runner_->GetStatusDialog();
    TPVxUserData user;
    bool succeeded = false;
    try {
        progress->SetTask("Submitting Print to Mail file " + file + "...");
        runner_->SetArchiveReportID(row.id);
        runner_->SetForceReconnect(false);
        runner_->SetKeepStatusOpen(user.IsTest());
        runner_->OnCompletion = nullptr;
        runner_->SetArgument(file);
        progress->SetThreadedCall(true);
        RunWithModalForm(*progress, *runner_, [runner = runner_] { runner->PrintToMail(); });
        // The form may close before the runner has finished its turn.
        vxui::ProcessEventsWhile([this] { return runner_->Running(); });
        succeeded = runner_->GetSucceeded();
        if (succeeded) {
            TVxFBQuery q(dmList->dbcList, *ibtReports_);
            q.SetSQL("update TBL_POSTAL_REP_ARCHIVE set PRINTED_DATE = :PRINTED_DATE, PROCESS = 'F' "
                     "where POSTAL_REP_ARCHIVE_ID = :ID");
            q.ParamByName("PRINTED_DATE").SetAsDateTime(WorkingNow());
            q.ParamByName("ID").SetAsInteger(row.id);
            q.ExecQuery();
            q.Close();
            row.process = "F";
        }
    } catch (...) {
        progress->hide();
        if (!user.IsDebugOrTest())
            std::remove(file.c_str());
        setEnabled(true);
        throw;
    }
    progress->hide();
    if (!user.IsDebugOrTest())
        std::remove(file.c_str());
    setEnabled(true);
    if (user.IsTest() && runner_->Error() && !runner_->ErrorWasDisplayed()) {
        const std::string message = runner_->ExceptionMessage();
        vxui::MessageDlg(message.empty() ? "Unknown Process Print to Mail file exception."
                                         : "Process Print to Mail file exception: " + message,
                         vxui::MsgDlgType::mtError, vxui::mbCancel, this);
    }
    return succeeded;
}

void TPdgProcessPTM::actOKExecute()
{
    int attempted = 0, submitted = 0;
    if (ibtReports_ && runner_) {
        for (TPtmRow& row : rows_) {
            if (row.process != "T")
                continue;
            setEnabled(false);
            ++attempted;
            if (SubmitRow(row))
                ++submitted;
        }
    }
    CloseRows(true);
    if (attempted > 0)
        vxui::MessageDlg("Processed " + std::to_string(submitted) + " of " + std::to_string(attempted) +
                             " Print to Mail reports.",
                         vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
    done(QDialog::Accepted);
}

void TPdgProcessPTM::actCancelExecute()
{
    CloseRows(false);
    done(QDialog::Rejected);
}
