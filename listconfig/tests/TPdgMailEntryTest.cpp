// Additional mail entry points: a class's list holds its own points and the
// 8125-only ones, the form rules move a point between forms (clearing a
// permit a form cannot have), OK refuses the impossible choices (an 8125
// point without its entry ZIP Code among them), and
// a new point is kept even when the list is cancelled.
#include "ListSetupFixture.h"

#include "listconfig/tables/TPdgMailEntry.h"
#include "listconfig/tables/TPdmMailEntry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace listconfigtest;

namespace {

class MailEntryTest : public ListFixture {
protected:
    std::unique_ptr<TPdmMailEntry> data;

    void SetUp() override
    {
        ListFixture::SetUp();
        auto point = [this](int key, const char* name, int form) {
            Exec("insert into TBL_MAIL_ENTRY (MAIL_ENTRY_ID, NAME, MAILING_FORM_ID, MAIL_ENTRY_TYPE_ID, "
                 "CREATE_POSTAGE_FORM, CREATE_FORM_8125, USE_VERIFICATION_LOCATION, USE_DEFAULT_VALUES, PERMIT) "
                 "values (" + std::to_string(key) + ", '" + name + "', " + std::to_string(form) + ", 2, '" +
                 (form == 1 ? "F" : "T") + "', '" + (form == 1 ? "T" : "F") + "', 'F', 'T', null)");
        };
        point(1, "Drop A", 1);
        point(2, "Per B", 2);
        point(3, "Mkt C", 3);
        Exec("set generator GEN_TBL_MAIL_ENTRY_ID to 10");
        data = std::make_unique<TPdmMailEntry>(list.dbcList, &program.DataSet("fdsLkMailingForm"),
                                               &program.DataSet("fdsLkMailEntryType"));
    }

    static std::string Names(TPdgMailEntry& dialog)
    {
        std::string names;
        for (int row = 0; row < dialog.Grid()->rowCount(); ++row)
            names += dialog.Grid()->item(row, 0)->text().toStdString() + "/" +
                     dialog.Grid()->item(row, 1)->text().toStdString() + " ";
        return names;
    }
};

}  // namespace

TEST_F(MailEntryTest, EachClassListsItsOwnPointsAndThe8125OnlyOnes)
{
    {
        TPdgMailEntry periodicals(*data);  // one dialog on the data module at a time
        periodicals.FormShow();
        EXPECT_EQ(Names(periodicals), "Drop A/PS Form 8125 Per B/PS Form 3541 ");
        periodicals.actCancelExecute();
        periodicals.FormCloseQuery();
    }

    TPdgMailEntry marketing(*data);
    marketing.Defaults.MailClass = 1;
    marketing.FormShow();
    EXPECT_EQ(Names(marketing), "Drop A/PS Form 8125 Mkt C/PS Form 3602 ");
    // Checking "Postage Form" on the 8125-only point makes it a Marketing Mail point.
    marketing.Locate(1);
    bool shown = false;
    marketing.PrepareDetail = [&shown](TPdgMailEntryDetail& detail) {
        detail.ShowDialog = [&shown](TPdgMailEntryDetail& d) {
            d.FormShow();
            d.Check("CREATE_POSTAGE_FORM")->click();
            EXPECT_EQ(d.Check("CREATE_POSTAGE_FORM")->text(), "3602 Marketing Mail Postage Statement");
            shown = true;
            return d.actOKExecute();
        };
    };
    marketing.actEditExecute();
    EXPECT_TRUE(shown);
    marketing.actOKExecute();
    marketing.FormCloseQuery();
    EXPECT_EQ(Rows("select MAILING_FORM_ID, CREATE_POSTAGE_FORM from TBL_MAIL_ENTRY where MAIL_ENTRY_ID = 1"),
              "3|T\n");
}

TEST_F(MailEntryTest, FormRulesAndRefusalsAndANewPointKeptThroughCancel)
{
    TPdgMailEntry marketing(*data);
    marketing.Defaults.MailClass = 1;
    marketing.Defaults.POECity = "Springfield, IL";
    marketing.Defaults.LocaleCode = "ABC123";
    marketing.FormShow();
    std::vector<std::string> refusals;
    marketing.PrepareDetail = [&](TPdgMailEntryDetail& detail) {
        detail.ShowDialog = [&](TPdgMailEntryDetail& d) {
            d.FormShow();
            d.Edit("NAME")->setText("Hub");
            d.Edit("NAME")->textEdited("Hub");
            d.Edit("PERMIT")->setText("1234");
            d.Edit("PERMIT")->textEdited("1234");
            d.Check("CREATE_POSTAGE_FORM")->click();  // no form at all
            EXPECT_FALSE(d.actOKExecute());
            refusals.push_back(boxes.Shown().back().text);
            d.Check("CREATE_FORM_8125")->click();  // 8125 only: form 1, no permit
            EXPECT_EQ(d.Check("CREATE_POSTAGE_FORM")->text(), "Postage Statement");
            EXPECT_TRUE(d.Edit("PERMIT")->text().isEmpty());
            EXPECT_FALSE(d.actOKExecute());  // still entered where verified
            refusals.push_back(boxes.Shown().back().text);
            EXPECT_EQ(d.Pages()->currentIndex(), 1);
            d.Check("USE_VERIFICATION_LOCATION")->click();
            d.Check("USE_DEFAULT_VALUES")->click();
            EXPECT_FALSE(d.actOKExecute());  // own sort values need a postage statement
            refusals.push_back(boxes.Shown().back().text);
            d.Check("USE_DEFAULT_VALUES")->click();
            EXPECT_FALSE(d.actOKExecute());  // the drop shipment needs its entry ZIP Code
            refusals.push_back(boxes.Shown().back().text);
            EXPECT_EQ(d.Pages()->currentIndex(), 1);
            d.Edit("ZIP_8125")->setText("62704");
            d.Edit("ZIP_8125")->textEdited("62704");
            return d.actOKExecute();
        };
    };
    marketing.actAddExecute();
    marketing.actCancelExecute();
    marketing.FormCloseQuery();
    EXPECT_EQ(refusals, (std::vector<std::string> {TPdgMailEntryDetail::NoFormMessage,
                                                   TPdgMailEntryDetail::VerifyWhereEnteredMessage,
                                                   TPdgMailEntryDetail::DefaultValuesMessage,
                                                   TPdgMailEntryDetail::EntryZipMessage}));
    EXPECT_EQ(Rows("select MAILING_FORM_ID, PERMIT, CREATE_FORM_8125, ZIP_8125, cast(PIECE_WEIGHT as numeric(6, 4)), SACK_COUNT from TBL_MAIL_ENTRY "
                   "where NAME = 'Hub'"),
              "1|null|T|62704|0.1234|24\n");
}
