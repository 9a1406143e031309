// Every dialog of the subscribers, shown on a real list with long names,
// addresses and amounts: each control shows its text whole (labels,
// buttons, edits, combo boxes, group titles, every tab of a tab bar) and
// lies inside its dialog. With VX_DIALOG_SHOTS set to a folder, each
// dialog is also saved there as a picture (run under Xvfb to look at them).
#include "SubscriberTestSupport.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/QtText.h"
#include "subscribers/address/TPdgConfigAddress.h"
#include "subscribers/address/TPdgMailingInfo.h"
#include "subscribers/expiration/TPdgChooseRate.h"
#include "subscribers/finder/TPdgAddressFinder.h"
#include "subscribers/memos/TPdgEditMemo.h"
#include "subscribers/memos/TPfrMemos.h"
#include "subscribers/payments/TPdgAddPayment.h"
#include "subscribers/payments/TPdgExtendRequester.h"
#include "subscribers/payments/TPdgPaymentHistory.h"
#include "subscribers/payments/TPdmPayments.h"
#include "subscribers/payments/TPfrSalesTax.h"
#include "subscribers/rates/TPdgProrateOrDiscount.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/userfields/TPdgExtraEmail.h"
#include "subscribers/userfields/TPdgUserDefined.h"
#include "subscribers/userfields/TPdmUserDefined.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QTabBar>
#include <QTableView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>

namespace {

bool InQuickHelpPane(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (w->objectName() == "gbVxExplanation") return true;
    return false;
}

// The controls of a shown dialog that cut their text or stick out of it.
std::vector<std::string> CutTexts(QWidget* dialog)
{
    std::vector<std::string> cut;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog) || InQuickHelpPane(w) || w->isWindow()) continue;
        const std::string name =
            vxui::FromQt(w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
        auto note = [&](const QString& text, const char* why) {
            cut.push_back(name + " \"" + vxui::FromQt(text) + "\": " + why);
        };
        const QRect area(w->mapTo(dialog, QPoint(0, 0)), w->size());
        if (!dialog->rect().contains(area)) note(QString(), "lies outside the dialog");
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            const bool whole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                                 : label->width() >= label->sizeHint().width();
            if (!whole) note(label->text(), "label cut");
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                note(button->text(), "button cut");
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (qobject_cast<QComboBox*>(edit->parentWidget()) || edit->text().isEmpty()) continue;
            // The text, its margins, the frame and the cursor.
            const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            if (fm.horizontalAdvance(edit->displayText()) + 4 + 2 * frame + 2 > edit->width())
                note(edit->text(), "edit cuts its text");
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->currentText().isEmpty()) continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QSize need = combo->style()->sizeFromContents(
                QStyle::CT_ComboBox, &option, QSize(fm.horizontalAdvance(combo->currentText()), fm.height()), combo);
            // (Within the pixel the style's own size hint rounds away.)
            if (need.width() - 1 > combo->width()) note(combo->currentText(), "combo box cuts its text");
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // The chosen tab shows whole, clear of the scroll buttons.
            const QRect chosen = tabs->tabRect(tabs->currentIndex());
            bool clear = tabs->rect().contains(chosen);
            for (QWidget* button : tabs->findChildren<QWidget*>())
                if (button->isVisible() && button->geometry().intersects(chosen)) clear = false;
            if (!clear) note(tabs->tabText(tabs->currentIndex()), "chosen tab not in view");
        } else if (auto* table = qobject_cast<QTableView*>(w)) {
            // Each shown column holds its caption and its values whole.
            QHeaderView* header = table->horizontalHeader();
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c)) continue;
                const int need = std::max(header->sectionSizeHint(c), static_cast<QAbstractItemView*>(table)->sizeHintForColumn(c));
                if (table->columnWidth(c) < need)
                    note(table->model()->headerData(c, Qt::Horizontal).toString(), "column cuts its text");
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (!group->title().isEmpty() && fm.horizontalAdvance(group->title()) + 16 > group->width())
                note(group->title(), "group title cut");
        }
    }
    return cut;
}

class DialogSizeTest : public subscribertest::ListFixture {
protected:
    std::unique_ptr<TPdmEditAddress> record;

    void SetUp() override
    {
        ListFixture::SetUp();
        SetConfigString("User.Initials", "MJ");
        SetConfigBool("List.Web.Tab.Show", true);
        Exec({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Credit Card Phone')",
              "update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (35, 'Refund')",
              "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_NAME_1, TERM_LENGTH_1, TERM_RATE_1, "
              "TERM_NAME_2, TERM_LENGTH_2, TERM_RATE_2) values (1, 'Senior Citizens', 1, '6 Months', 6, 30, "
              "'1 Year', 12, 54)",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_TYPE_ID, NAME_PREFIX, NAME_FIRST, NAME_LAST, NAME_SUFFIX, "
              "NAME2, ADDR1, ADDR2, CITY, STATE, ZIP, COUNTRY, PHONE, EMAIL, NP_STATUS_ID, NP_PAY_TYPE_ID, RATE_ID, "
              "FIRM_COUNT, RENEWAL_DATE, INITIAL_START_DATE, CASS_STATUS, WEB_ID, WEB_USERNAME, WEB_EXTRA_ID) values (123456, 1, 'Mrs.', "
              "'Maximiliana Josefa', 'Vanderbilt-Worthing', 'III', 'Attn: Accounts Receivable Dept', "
              "'12345 Northwest Evergreen Blvd', 'Apartment 1234 Building C', 'North Springfield', 'OR', "
              "'97301-4455', 'United States', '5035550100', 'maximiliana.vanderbilt@example.org', 1, 1, 1, 1, "
              "'2024-06-01', '2023-06-01', 2000, 4711, 'maximiliana.vanderbilt', 'AR-2024-000123456')",
              "insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, DESCRIPTION, CHECK_RECEIPT, "
              "TRANSACTION_DATE, DATE_FILED, AMOUNT, INCOME, TAX, TIP, PAYMENT_TERM, INITIALS, DELETED) values "
              "(1, 123456, 2, 'Credit Card Phone', '1234567890', '2023-06-01', '2023-06-01', 54, 54, 0, 0, 366, "
              "'MJ', 'F')"});
        record = std::make_unique<TPdmEditAddress>(&list);
    }
    void TearDown() override { record.reset(); }

    // The dialog shown as it comes, its texts checked and, when asked, its picture saved.
    void Check(QWidget& dialog, const std::string& picture)
    {
        if (!dialog.isVisible()) dialog.show();
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
        for (const std::string& problem : CutTexts(&dialog)) ADD_FAILURE() << picture << ": " << problem;
        if (const char* folder = std::getenv("VX_DIALOG_SHOTS"))
            dialog.grab().save(QString::fromStdString(std::string(folder) + "/" + picture + ".png"));
        dialog.hide();
    }
    TRequesterRecord Requester() const
    {
        return {123456, "Mrs. Maximiliana Josefa Vanderbilt-Worthing III", StrToDateTimeUS("06/01/2024")};
    }
};

TEST_F(DialogSizeTest, SubscriberScreenShowsEveryTabAndField)
{
    TPdgEditAddress screen;
    screen.PrepareEdit(123456);
    screen.show();
    QTabWidget* pages = screen.Pages();
    for (int tab = 0; tab < pages->count(); ++tab) {
        if (!pages->isTabVisible(tab)) continue;
        pages->setCurrentIndex(tab);
        Check(screen, "subscriber-" + vxui::FromQt(pages->tabText(tab).remove(' ')));
        screen.show();
    }
    screen.actCancelExecute();
}

TEST_F(DialogSizeTest, MoneyDialogs)
{
    for (TTransactionTypes type : {TTransactionTypes::PaymentTransaction, TTransactionTypes::RefundTransaction,
                                   TTransactionTypes::AdjustmentTransaction}) {
        TPdgAddPayment payment;
        payment.TransactionType = type;
        payment.Entry().ServiceBalance = [](int) { return Currency::FromString("1234.56"); };
        payment.show();
        payment.Prepare(123456);
        Check(payment, "add-payment-" + std::to_string(TransactionTypeCode(type)));
        payment.actCancelExecute();
    }
    TPdgProrateOrDiscount question;
    question.SetOverPayment(Currency::FromString("1234.56"));
    question.SetUnderPayment(Currency::FromString("12.34"));
    Check(question, "prorate-or-discount");

    TPdgExtendRequester requester;
    requester.Prepare(Requester());
    Check(requester, "extend-requester");
    TPdgPickDate picker;
    picker.Prepare();
    Check(picker, "pick-date");
    TVxFBDataSet& row = record->dataset();
    row.ParamByName("ADDRESS_ID").SetAsInteger(123456);
    row.Open();
    TPdgAutoPaymentMethod method(row);
    method.Prepare();
    Check(method, "autopay-method");
    row.Close();

    TPdmPayments dm(&list);
    TPdgPaymentHistory history(dm);
    history.Load(123456);
    Check(history, "payment-history");
    TPdgEditPaymentRecord editor(dm);
    TPaymentRow payment;
    payment.PaymentID = 1;
    payment.AddressID = 123456;
    payment.Description = "Credit Card Phone";
    payment.CheckReceipt = "1234567890";
    payment.Amount = payment.Income = Currency::FromString("1234.56");
    payment.Initials = "MJ";
    payment.PaymentTerm = 366;
    payment.TransactionDate = payment.DateFiled = StrToDateTimeUS("06/01/2023");
    editor.Load(payment, StrToDateTimeUS("06/01/2024"));
    Check(editor, "edit-payment-record");
}

TEST_F(DialogSizeTest, AddressFinderAndListDialogs)
{
    TVxFBDataSet& row = record->dataset();
    row.ParamByName("ADDRESS_ID").SetAsInteger(123456);
    row.Open();
    TPdgMailingInfo mailing;
    mailing.SetCaption("Primary address for subscriber #123456");
    mailing.SetRecord(&row, "");
    Check(mailing, "mailing-information");
    row.Close();
    TPdgConfigAddress address;
    Check(address, "config-address");
    TPdgAddressFinder finder;
    finder.SetCaptionSuffix("Gift Giver");
    finder.SetAddressId(123456);
    Check(finder, "address-finder");
    TPdgChooseRate rate;
    rate.Prepare();
    Check(rate, "choose-rate");
}

TEST_F(DialogSizeTest, MemoEmailAndUserFieldDialogs)
{
    TPdgEditAddress screen;
    screen.PrepareEdit(123456);
    screen.FormShow();
    screen.Pages()->setCurrentIndex(6);  // Memos
    screen.pcEditAddressChange();
    TPdgEditMemo& memo = screen.MemosFrame()->Dialog();
    memo.SetMode(TPdgEditMemo::mdAdd);
    memo.FormShow();
    Check(memo, "edit-memo");
    memo.FinishRun();

    TPdmExtraEmail emails(&list);
    TPdgExtraEmail extra(emails);
    extra.SetAddressID(123456);
    extra.ShowAddress = [this](TPdgExtraEmailAddress& one) {
        one.FormShow();
        Check(one, "extra-email-address");
        one.actCancelExecute();
        return one.result();
    };
    extra.OpenList();
    extra.actAddExecute();
    Check(extra, "extra-email");

    TPdmUserDefined fields(&list);
    TPdgUserDefined definitions(fields);
    definitions.ShowDefinition = [this](TPdgEditUDF& one) {
        one.FormActivate();
        Check(one, "edit-user-field");
        one.actCancelExecute();
        return one.result();
    };
    definitions.FormActivate();
    definitions.actAddExecute();
    Check(definitions, "user-fields");
    screen.actCancelExecute();
}

}  // namespace
