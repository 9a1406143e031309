#include "reports/engine/questions/TPdgReportQuestions.h"

#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/state/TvxPrintChoices.h"
#include "reports/engine/values/DateAnswers.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/VxMainConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace ReportImageOffsets;

constexpr std::size_t kQuestionBlockSize = 2370;  // bytes 80 to 2449
constexpr std::size_t kQuestionWidth = 35;

TPdgReportQuestions::TAdvancedDialog& Advanced()
{
    static TPdgReportQuestions::TAdvancedDialog dialog;
    return dialog;
}

std::string LowerText(std::string text)
{
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

bool IsLabelId(const std::string& id) { return id == "03" || id == "04" || id == "1G"; }

// The questions the automatic answers fill, by report.
struct THiddenQuestions {
    const char* Ids[2];
    std::initializer_list<int> Questions;
};
const THiddenQuestions kAutomaticQuestions[] = {
    {{"0C", "0O"}, {9}},
    {{"0P", nullptr}, {9}},
    {{"0G", "2T"}, {5, 6, 7, 8}},
    {{"0H", "3C"}, {4, 5}},
    {{"0I", "1A"}, {1}},
    {{"0Q", nullptr}, {1, 2, 3, 4, 5}},
    {{"0R", nullptr}, {1, 2, 3, 4, 5, 6, 7, 8, 11}},
    {{"11", nullptr}, {2, 4}},
    {{"16", "2I"}, {1, 2}},
    {{"2J", nullptr}, {8, 9, 10, 11, 12, 13}},
};

int AnswerTypeOf(int question) { return ReportImage[AnswerType(question)]; }
std::uint8_t* Slot(int question) { return ReportImage.data() + AnswerSlot(question); }

void SetQuestionText(int question, const std::string& text)
{
    WriteShortText(ReportImage, QuestionString(question), text, kQuestionWidth);
}

bool ShowExtraDealerDate()
{
    return ReadListFlag([] { return GetConfigBool("List.Reports.DealerBills.ShowExtraDate"); });
}

int MonthDays(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string FourDigits(int n)
{
    std::string text = std::to_string(n);
    return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

// Digits poured into a picture from the right; blanks stay only between digits.
std::string PhonePictureText(long double value)
{
    if (value == 0)
        return "";
    const std::string digits = std::to_string(static_cast<long long>(std::llround(value)));
    const std::string picture = "### ### ####";
    std::string text;
    std::size_t next = digits.size();
    for (std::size_t i = picture.size(); i-- > 0 && next > 0;)
        text.insert(0, 1, picture[i] == '#' ? digits[--next] : picture[i]);
    return digits.substr(0, next) + text;
}

double NumberOfText(const std::string& text, bool stripBlanks)
{
    std::string t = text;
    if (stripBlanks)
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return TrimBlanks(t).empty() ? 0.0 : StrictStrToFloat(t);
}

void SetMemoryType(int question, std::uint8_t type)
{
    MemoryDictionary()[static_cast<std::size_t>(kAnswerEntry(question))].Type = type;
}

}  // namespace

bool IsValidRecentDate(const std::string& text)
{
    const std::string padded = text + std::string(text.size() < 10 ? 10 - text.size() : 0, ' ');
    const int month = StrictStrToInt(padded.substr(0, 2));
    const int day = StrictStrToInt(padded.substr(3, 2));
    const std::string yearText = TrimBlanks(padded.substr(6));
    const int year = StrictStrToInt(yearText);
    if (month < 1 || month > 12 || day < 1 || day > MonthDays(year, month) || yearText.size() != 4)
        return false;
    int thisYear = 0, m = 0, d = 0;
    ReadAnswerDay(PadDateText(DateToStrUS(WorkingToday())), thisYear, m, d);
    return year >= thisYear - 1 && year <= thisYear + 1;
}

void TPdgReportQuestions::SetAdvancedDialog(TAdvancedDialog dialog) { Advanced() = std::move(dialog); }

TPdgReportQuestions::TPdgReportQuestions(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgReportQuestions");
    setWindowTitle("Report Questions - ");
    auto* layout = new QVBoxLayout;
    TabControl1 = new QTabWidget(this);
    TabControl1->setObjectName("TabControl1");
    auto* page = new QWidget(TabControl1);
    auto* pageLayout = new QVBoxLayout(page);
    TabControl1->addTab(page, "Report Questions");

    gbLabelSettings = new QGroupBox("Label Settings", page);
    gbLabelSettings->setObjectName("gbLabelSettings");
    auto* labels = new QGridLayout(gbLabelSettings);
    cb_cpi = new QComboBox(gbLabelSettings);
    cb_cpi->setObjectName("cb_cpi");
    cb_cpi->addItems({"10", "12", "CND"});
    const auto edit = [&](const char* name) {
        auto* e = new QLineEdit(gbLabelSettings);
        e->setObjectName(name);
        return e;
    };
    ed_cpl = edit("ed_cpl");
    ed_labelsacross = edit("ed_labelsacross");
    ed_blanklabels = edit("ed_blanklabels");
    cb_eachlabeldifferent = new QCheckBox("Each Label Different", gbLabelSettings);
    cb_eachlabeldifferent->setObjectName("cb_eachlabeldifferent");
    CheckBox31 = new QCheckBox("North South Labels", gbLabelSettings);
    CheckBox31->setObjectName("CheckBox31");
    lblAlignmentPage = new QLabel("Alignment Page:", gbLabelSettings);
    labels->addWidget(new QLabel("Characters per Inch:"), 0, 0);
    labels->addWidget(cb_cpi, 0, 1);
    labels->addWidget(new QLabel("Characters per Line:"), 1, 0);
    labels->addWidget(ed_cpl, 1, 1);
    labels->addWidget(new QLabel("Labels Across:"), 2, 0);
    labels->addWidget(ed_labelsacross, 2, 1);
    labels->addWidget(cb_eachlabeldifferent, 3, 0, 1, 2);
    labels->addWidget(new QLabel("Blank Labels:"), 4, 0);
    labels->addWidget(ed_blanklabels, 4, 1);
    labels->addWidget(CheckBox31, 5, 0, 1, 2);
    labels->addWidget(lblAlignmentPage, 6, 0);
    pageLayout->addWidget(gbLabelSettings);

    gbReportQuestions = new QGroupBox("Report Questions", page);
    gbReportQuestions->setObjectName("gbReportQuestions");
    auto* rows = new QGridLayout(gbReportQuestions);
    for (int i = 0; i < kRows; ++i) {
        const std::size_t r = static_cast<std::size_t>(i);
        Label[r] = new QLabel(gbReportQuestions);
        Label[r]->setObjectName(QString("Label%1").arg(i + 1));
        Edit[r] = new QLineEdit(gbReportQuestions);
        Edit[r]->setObjectName(QString("Edit%1").arg(i + 1));
        CheckBox[r] = new QCheckBox(gbReportQuestions);
        CheckBox[r]->setObjectName(QString("CheckBox%1").arg(i + 1));
        RadioButton[r] = new QRadioButton(gbReportQuestions);
        RadioButton[r]->setObjectName(QString("RadioButton%1").arg(i + 1));
        // Each radio button answers a question of its own.
        RadioButton[r]->setAutoExclusive(false);
        rows->addWidget(Label[r], i, 0);
        rows->addWidget(Edit[r], i, 1);
        rows->addWidget(CheckBox[r], i, 0, 1, 2);
        rows->addWidget(RadioButton[r], i, 0, 1, 2);
    }
    pageLayout->addWidget(gbReportQuestions);
    pageLayout->addStretch();
    layout->addWidget(TabControl1);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    bbtn_previous = button("Previous", "bbtn_previous");
    btnAdvanced = button("Advanced", "btnAdvanced");
    bbtn_continue = button("Continue", "bbtn_continue");
    bbtn_cancel = button("Cancel", "bbtn_cancel");
    bbtn_continue->setDefault(true);
    buttons->addStretch();
    for (QPushButton* b : {bbtn_previous, btnAdvanced, bbtn_continue, bbtn_cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    auto* body = new QWidget(this);
    body->setLayout(layout);
    // Left of the quick-help pane, above its "Show Quick Help" box.
    body->setGeometry(8, 8, 460, 600);
    SetDesignSize(800, 650);
    connect(bbtn_continue, &QPushButton::clicked, this, [this] { bbtn_continueClick(); });
    connect(bbtn_previous, &QPushButton::clicked, this, [this] { bbtn_previousClick(); });
    connect(bbtn_cancel, &QPushButton::clicked, this, [this] { bbtn_cancelClick(); });
    connect(btnAdvanced, &QPushButton::clicked, this, [this] { btnAdvancedClick(); });
    FormCreate();
}

std::string TPdgReportQuestions::QuestionText(int question) const
{
    return ReadShortText(ReportImage, QuestionString(question));
}

bool TPdgReportQuestions::AskQuestions(const std::string& title, const std::string& id, bool showPrevious,
                                       bool noAsk, bool defaultsMode, bool partialPrint,
                                       const std::string& bundleText, TvxPrintChoices* choices)
{
    noAsk_ = noAsk;
    bundleText_ = bundleText;
    id_ = id;
    partialPrint_ = partialPrint;
    defaultsMode_ = defaultsMode;
    choices_ = choices;
    bbtn_previous->setVisible(showPrevious);
    std::string caption = windowTitle().toStdString();
    caption = caption.substr(0, caption.find('-') + 1);
    setWindowTitle(QString::fromStdString(TrimBlanks(caption + " " + title)));
    if (LoadQuestions(id) && !noAsk) {
        // Nobody answers in the unattended run modes: the report is cancelled.
        if (TPVxUserData().IsUnattendedOrBurnTest())
            return false;
        return exec() == QDialog::Accepted;
    }
    if (IsLabelId(id))
        ApplyAnswers();
    return true;
}

bool TPdgReportQuestions::LabelSettingsApply() const { return ReportImage[Format] == 1 && !noAsk_; }

bool TPdgReportQuestions::LoadQuestions(const std::string& id)
{
    lblAlignmentPage->hide();
    btnAdvanced->setEnabled(false);
    advanceSort_ = advanceSelect_ = false;
    if (!ReportCatalog)
        LoadReportCatalog(ReportExecute);
    for (const auto& entry : *ReportCatalog)
        if (entry->AlphaReportID == id && (entry->FirstSubDivision || !entry->SubDivided)) {
            advanceSort_ = entry->AdvanceSort;
            advanceSelect_ = entry->AdvanceSelect;
            btnAdvanced->setEnabled(advanceSort_ || advanceSelect_);
            break;
        }
    gbLabelSettings->setVisible(LabelSettingsApply());
    if (LabelSettingsApply()) {
        cb_cpi->setCurrentIndex(std::clamp(ReportImage[CharactersPerInch] - 1, 0, 2));
        ed_cpl->setText(QString::number(ReportImage[CharactersPerLine]));
        ed_labelsacross->setText(QString::number(ReportImage[NumberOfLabelsAcross]));
        cb_eachlabeldifferent->setChecked(ReportImage[EachLableDiffernt] != 0);
        ed_blanklabels->setText(QString::number(ReportImage[BlankLabelsPerPackage]));
    }
    std::memcpy(questionCopy_.data(), ::QuestionBlock(ReportImage), kQuestionBlockSize);
    if (defaultsMode_)
        HideAutomaticQuestions();
    if (id == "0J" && !ShowExtraDealerDate()) {
        keptQuestion7_ = QuestionText(7);
        SetQuestionText(7, "");
        WriteShortText(ReportImage, AnswerSlot(7), "01/01/1600", 40);
    }
    if (LowerText(QuestionText(1)).find("# to ") != std::string::npos) {
        Edit[0]->clear();
        std::memset(Slot(1), 0, 41);
    }
    if (!AnyQuestionToShow() && !btnAdvanced->isEnabled()) {
        if (IsLabelId(id))
            ApplyAnswers();
        return false;
    }
    FillRows();
    SetBarcodeQuestion();
    return true;
}

void TPdgReportQuestions::HideAutomaticQuestions()
{
    for (const THiddenQuestions& hidden : kAutomaticQuestions)
        for (const char* id : hidden.Ids)
            if (id && id_ == id)
                for (int question : hidden.Questions)
                    SetQuestionText(question, "");
}

bool TPdgReportQuestions::AnyQuestionToShow() const
{
    for (int q = 1; q <= kRows; ++q)
        if (!QuestionText(q).empty() && !(defaultsMode_ && AnswerTypeOf(q) == atDate))
            return true;
    return false;
}

void TPdgReportQuestions::HideRow(int row)
{
    const std::size_t r = static_cast<std::size_t>(row - 1);
    for (QWidget* w : std::initializer_list<QWidget*> {Label[r], Edit[r], CheckBox[r], RadioButton[r]})
        w->hide();
}

void TPdgReportQuestions::FillRows()
{
    rowOf_.fill(0);
    for (int row = 1; row <= kRows; ++row)
        HideRow(row);
    int row = 0;
    for (int q = 1; q <= kRows; ++q) {
        if (QuestionText(q).empty()) {
            Slot(q)[0] = 0;
            continue;
        }
        rowOf_[static_cast<std::size_t>(q - 1)] = ++row;
        FillRow(q, row);
    }
    gbReportQuestions->setVisible(row > 0);
}

void TPdgReportQuestions::FillRow(int question, int row)
{
    const std::size_t r = static_cast<std::size_t>(row - 1);
    const int type = AnswerTypeOf(question);
    std::string text = QuestionText(question);
    if (type >= atString && type <= atNumeric) {
        Label[r]->setText(QString::fromStdString(text));
        Label[r]->show();
        Edit[r]->show();
        SetAnswerEditor(Edit[r], type, id_, ReportImage[LengthOfAnswer(question)], question);
        if (row == 1 && IsLabelId(id_) && (partialPrint_ || !bundleText_.empty())) {
            HideRow(row);
            const std::string answer = partialPrint_ ? std::string() : bundleText_.substr(0, 40);
            WriteShortText(ReportImage, AnswerSlot(question), answer, 40);
            Edit[r]->setText(QString::fromStdString(answer));
        }
        return;
    }
    if (type != atYesNo && type != atRadioButton)
        return;
    if (!text.empty() && text.back() == '?')
        text.pop_back();
    QAbstractButton* box = type == atYesNo ? static_cast<QAbstractButton*>(CheckBox[r]) : RadioButton[r];
    box->setText(QString::fromStdString(text));
    box->setChecked(Slot(question)[0] != 0);
    box->setEnabled(true);
    box->show();
}

void TPdgReportQuestions::SetBarcodeQuestion()
{
    const int type = AnswerTypeOf(10);
    const int row = RowOfQuestion(10);
    if ((type != atYesNo && type != atRadioButton) || row == 0)
        return;
    QAbstractButton* box = type == atYesNo ? static_cast<QAbstractButton*>(CheckBox[static_cast<std::size_t>(row - 1)])
                                           : RadioButton[static_cast<std::size_t>(row - 1)];
    const auto text = [](const char* key) { return ReadListText([&] { return GetConfigString(key); }); };
    const bool mailer = ((id_ == "03" || id_ == "1G") && !text("List.PostalSort.Standard.IntelligentMail.MailerID").empty()) ||
                        (id_ == "04" && !text("List.PostalSort.Periodical.IntelligentMail.MailerID").empty());
    if (mailer && text("User.LabelOutputChoice") == "2" &&
        text("User.LabelPrinterTextDriver").find(" (no IMb)") != std::string::npos) {
        box->setEnabled(false);
        box->setChecked(false);
    } else if (choices_ && StrToDateLenient(choices_->CloseDate) >= EncodeDate(2013, 1, 28)) {
        box->setEnabled(false);
        box->setChecked(true);
    }
}

void TPdgReportQuestions::SetAnswerEditor(QLineEdit* editor, int answerType, const std::string& id,
                                          int lengthOfAnswer, int question)
{
    const std::uint8_t* slot = Slot(question);
    // A phone shows as "### ### ####": twelve characters with its blanks.
    editor->setMaxLength(answerType == atDate ? 10 : answerType == atPhone ? 12 : std::max(lengthOfAnswer, 1));
    std::string text;
    switch (answerType) {
    case atString: text = ReadShortText(ReportImage, AnswerSlot(question)); break;
    case atDate: {
        TPackedDate packed = 0;
        std::memcpy(&packed, slot, sizeof packed);
        int year = PackedYear(packed), month = PackedMonth(packed), day = PackedDay(packed);
        int ty = 0, tm = 0, td = 0;
        ReadAnswerDay(PadDateText(DateToStrUS(WorkingToday())), ty, tm, td);
        const bool monthOnly = id == "11" || (id == "0S" && day == 0);
        if (monthOnly) {
            if (month == 0 || year == 0)
                year = ty, month = tm;
            text = TwoDigits(month) + "-" + FourDigits(year);
        } else {
            if (month == 0 && day == 0 && year == 0)
                year = ty, month = tm, day = td;
            text = TwoDigits(month) + "/" + TwoDigits(day) + "/" + FourDigits(year);
        }
        break;
    }
    case atDollars: {
        double value = 0;
        std::memcpy(&value, slot, sizeof value);
        text = PictureNumberText(value, "########.##");
        break;
    }
    case atPhone: text = PhonePictureText(Real6ToValue(slot)); break;
    case atNumeric: text = PictureNumberText(Real6ToValue(slot), "######.####"); break;
    default: break;
    }
    editor->setText(QString::fromStdString(text));
}

void TPdgReportQuestions::RefuseDate(int question, const std::string& example)
{
    vxui::MessageDlg(DateAnswerRefusal(QuestionText(question), example), vxui::MsgDlgType::mtError, vxui::mbOK, this);
}

void TPdgReportQuestions::StoreAnswer(QLineEdit* editor, QCheckBox* checkBox, bool& ok, int question,
                                      int answerType, QRadioButton* radioButton)
{
    std::uint8_t* slot = Slot(question);
    const std::string text = editor->text().toStdString();
    const auto storeDate = [&](int year, int month, int day) {
        const TPackedDate packed = PackDate(year, month, day);
        std::memcpy(slot, &packed, sizeof packed);
    };
    const std::string kFullDate = "date (e.g., 12/31/2006).", kMonthYear = "month and year (e.g., 12/2006).";
    switch (answerType) {
    case atString:
        WriteShortText(ReportImage, AnswerSlot(question), TrimBlanks(text).substr(0, 40), 40);
        SetMemoryType(question, rftText);
        return;
    case atDate: {
        SetMemoryType(question, rftPackedDate);
        int year = 0, month = 0, day = 0;
        if (text.empty()) {
            storeDate(1, 1, 1);
            return;
        }
        const auto monthYear = [&] {
            if (ReadAnswerMonth(text, year, month)) {
                storeDate(year, month, 0);
                return true;
            }
            RefuseDate(question, kMonthYear);
            ok = false;
            return false;
        };
        const std::string padded = PadDateText(text);
        // A month and year is complete as it stands: the recent-date test
        // below reads full dates only.
        if (id_ == "11") {
            if (text.size() != 7)
                ok = false;
            else
                monthYear();
            return;
        }
        if (id_ == "0S" && text.size() == 7) {
            monthYear();
            return;
        }
        if (ReadAnswerDay(padded, year, month, day)) {
            storeDate(year, month, day);
        } else {
            RefuseDate(question, kFullDate);
            ok = false;
            return;
        }
        if (id_ != "0L") {
            if (padded.size() == 10 && IsValidRecentDate(padded) && ReadAnswerDay(padded, year, month, day)) {
                storeDate(year, month, day);
            } else {
                RefuseDate(question, kFullDate);
                ok = false;
            }
        }
        return;
    }
    case atDollars: {
        const double value = NumberOfText(text, false);
        std::memcpy(slot, &value, sizeof value);
        SetMemoryType(question, rftDouble);
        return;
    }
    case atPhone:
    case atNumeric:
        // A phone reads back as shown: its blanks are dropped.
        StoreReal6(slot, NumberOfText(text, answerType == atPhone));
        SetMemoryType(question, answerType == atPhone ? rftPhone : rftReal6);
        return;
    case atYesNo:
        slot[0] = checkBox->isChecked() ? 1 : 0;
        SetMemoryType(question, rftBoolean);
        return;
    case atRadioButton:
        slot[0] = radioButton->isChecked() ? 1 : 0;
        SetMemoryType(question, rftRadioButton);
        return;
    default: return;
    }
}

bool TPdgReportQuestions::ApplyAnswers()
{
    if (LabelSettingsApply()) {
        ReportImage[CharactersPerInch] = static_cast<std::uint8_t>(cb_cpi->currentIndex() + 1);
        ReportImage[CharactersPerLine] = static_cast<std::uint8_t>(StrictStrToInt(ed_cpl->text().toStdString()));
        ReportImage[NumberOfLabelsAcross] =
            static_cast<std::uint8_t>(StrictStrToInt(ed_labelsacross->text().toStdString()));
        ReportImage[BlankLabelsPerPackage] =
            static_cast<std::uint8_t>(StrictStrToInt(ed_blanklabels->text().toStdString()));
        ReportImage[EachLableDiffernt] = cb_eachlabeldifferent->isChecked() ? 1 : 0;
    }
    bool result = true;
    for (int q = 1; q <= kRows; ++q) {
        if (QuestionText(q).empty())
            continue;
        bool ok = true;
        const int row = RowOfQuestion(q);
        const std::size_t r = static_cast<std::size_t>(std::max(row, 1) - 1);
        StoreAnswer(Edit[r], CheckBox[r], ok, q, AnswerTypeOf(q), RadioButton[r]);
        result = result && ok;
    }
    if (defaultsMode_ || noAsk_)
        for (int q = 1; q <= kRows; ++q)
            std::memcpy(ReportImage.data() + QuestionString(q), questionCopy_.data() + 36 * (q - 1), 36);
    if (id_ == "0J" && !ShowExtraDealerDate()) {
        SetQuestionText(7, keptQuestion7_);
        const double date = EncodeDate(1600, 1, 1);
        std::memcpy(Slot(7), &date, sizeof date);
    }
    if (id_ == "2L") {
        const std::string answer = ReadShortText(ReportImage, AnswerSlot(3));
        if (!(answer >= "1" && answer <= "6")) {
            vxui::MessageDlg("Message numbers must be between 1 and 6 (inclusive).", vxui::MsgDlgType::mtInformation,
                             vxui::mbOK, this);
            return false;
        }
    }
    return result;
}

void TPdgReportQuestions::FinishNavigation(char mark)
{
    if (!ApplyAnswers())
        return;
    ReportExecute.RunStepMark = mark;
    accept();
}

void TPdgReportQuestions::bbtn_continueClick() { FinishNavigation('N'); }
void TPdgReportQuestions::bbtn_previousClick() { FinishNavigation('P'); }
void TPdgReportQuestions::bbtn_cancelClick() { reject(); }

void TPdgReportQuestions::btnAdvancedClick()
{
    if (Advanced() && !Advanced()(ReportExecute, ReportExecute.ReportTitleLine, advanceSort_, advanceSelect_))
        reject();
}

void TPdgReportQuestions::FormActivate()
{
    TPVxDialog::FormActivate();
    if (gbReportQuestions->isVisible()) {
        for (QWidget* w : std::initializer_list<QWidget*> {Edit[0], CheckBox[0], RadioButton[0]})
            if (w->isVisible()) {
                w->setFocus();
                return;
            }
    }
    bbtn_continue->setFocus();
}

void TPdgReportQuestions::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TPVxDialog::FormKeyDown(key, shift);
    if (key == Qt::Key_PageDown) {
        key = 0;
        bbtn_continueClick();
    } else if (key == Qt::Key_PageUp) {
        key = 0;
        bbtn_previousClick();
    }
}

TPdgReportQuestions* dgReportQuestions = nullptr;

TPdgReportQuestions& ReportQuestionsDialog()
{
    // Made here only where the program did not make it (tools, tests). It is
    // never deleted: a widget destroyed after the application has gone crashes.
    if (!dgReportQuestions) dgReportQuestions = new TPdgReportQuestions();
    return *dgReportQuestions;
}
