// The shopper route saturation table editor: a new route starts active, a
// second row with the same ZIP Code and route is refused as a duplicate,
// and switching a route's activity in the bundle editor changes its bundle
// flag only.
#include "ListSetupFixture.h"

#include "listconfig/tables/TPdgRouteTable.h"
#include "listconfig/tables/TPdmRouteTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace listconfigtest;

namespace {

void Type(QLineEdit* edit, const char* text)
{
    edit->setText(text);
    edit->textEdited(text);
}

}  // namespace

TEST_F(ListFixture, RouteTableRefusesADuplicateRouteAndTogglesTheBundleFlagOnly)
{
    Exec("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, SATURATION_COUNT, SAMPLE_FLAG, "
         "BUNDLE_FLAG) values (1, '12345', 'C001', 200, 'T', 'F')");
    Exec("set generator GEN_TBL_SAT_SAMP_BUNDLE_ID to 10");
    TPdmRouteTable data(list.dbcList);
    TPdgRouteTable dialog(data);
    dialog.RouteType = 1;
    dialog.FormShow();
    bool checked = false;
    dialog.ShowEditRoute = [&checked](TPdgEditRoute& e) {
        EXPECT_TRUE(e.ActiveBox()->isChecked());  // a new route starts active
        Type(e.ZipEdit(), "12345");
        Type(e.RouteEdit(), "c001");
        Type(e.CountEdit(), "150");
        EXPECT_TRUE(e.DuplicateLabel()->isVisibleTo(&e));
        EXPECT_FALSE(e.OKButton()->isEnabled());
        Type(e.RouteEdit(), "C002");
        EXPECT_FALSE(e.DuplicateLabel()->isVisibleTo(&e));
        Type(e.CountEdit(), "12a");
        EXPECT_FALSE(e.OKButton()->isEnabled());
        Type(e.CountEdit(), "150");
        checked = true;
        return e.actOKExecute();
    };
    dialog.actAddExecute();
    EXPECT_TRUE(checked);
    dialog.Locate(1);
    dialog.ToggleActive();
    dialog.actOKExecute();
    dialog.FormCloseQuery();
    EXPECT_EQ(Rows("select ZIP_5DIGIT, CARRT, SATURATION_COUNT, SAMPLE_FLAG, BUNDLE_FLAG from TBL_SAT_SAMP_BUNDLE "
                   "order by CARRT"),
              "12345|C001|200|T|T\n12345|C002|150|null|T\n");
}
