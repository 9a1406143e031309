// Bundle delivery routes: the first free set number, routes taking their
// drops from the set's default route 99 and giving them back, route 99
// read-only, the route-number test, and a removed set taking its routes and
// drops with it.
#include "ListSetupFixture.h"

#include "listconfig/tables/TPdgBDR.h"
#include "listconfig/tables/TPdgRouteList.h"
#include "listconfig/tables/TPdmBDR.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace listconfigtest;

namespace {

// Provides two agents and one rack, the locations that become drops. Their codes are a letter and
// the key in three digits: D007, D008 and R003.
class RouteSetTest : public ListFixture {
protected:
    std::unique_ptr<TPdmBDR> data;

    void SetUp() override
    {
        ListFixture::SetUp();
        Exec("insert into TBL_AGENT (AGENT_ID, NAME_LAST, NAME_FIRST) values (7, 'Able', 'Ann')");
        Exec("insert into TBL_AGENT (AGENT_ID, NAME_LAST, NAME_COMPANY) values (8, 'Baker', 'News Co')");
        Exec("insert into TBL_RACK (RACK_ID, NAME_COMPANY) values (3, 'Depot')");
        data = std::make_unique<TPdmBDR>(list.dbcList);
    }

    // Inserts the set rows alone. The tests then find a default route and its drops for each set
    // without adding them: route ID 99 for set 1 and 98 for set 2.
    void AddSets(std::initializer_list<int> sets)
    {
        for (int set : sets)
            Exec("insert into TBL_BDR_SET (BDR_SET_ID, NAME, PRINT_DEFAULT_ROUTE) values (" + std::to_string(set) +
                 ", 'Set " + std::to_string(set) + "', 'F')");
    }

    // The drop dialog answered: the location of `code`, then OK.
    static std::function<bool(TPdgEditDropBDR&)> Choose(char type, int key)
    {
        // Captures type and key by value, so the returned function can be kept in ShowDropDialog
        // and run after Choose has returned.
        return [type, key](TPdgEditDropBDR& drop) {
            drop.FormShow();
            drop.TypeList()->setCurrentIndex(drop.TypeList()->findData(QChar(type)));
            // The type decides which locations are listed, so its handler has to run before the
            // key is looked up.
            drop.TypeChange();
            const int index = drop.LocationList()->findData(key);
            // findData gives -1 for a location that is not offered, for example one that is no
            // longer on route 99; the message then names it, as in D8.
            EXPECT_GE(index, 0) << type << key;
            drop.LocationList()->setCurrentIndex(index);
            drop.LocationChange();
            return drop.actOKExecute();
        };
    }
};

}  // namespace

TEST_F(RouteSetTest, SetsOneTwoFourAddThreeWhoseRoutesTakeAndGiveBackDrops)
{
    // Leaves 3 as the first free number, which AddSet has to return.
    AddSets({1, 2, 4});
    TPdgRouteList dialog(*data);
    dialog.PrintDefaultRoute = true;
    // The hooks are nested: the set dialog's add action creates a route dialog, this function
    // prepares it, and its ShowDialog then plays the user.
    dialog.PrepareRouteDialog = [](TPdgBDR& route) {
        route.ShowDialog = [](TPdgBDR& r) {
            EXPECT_EQ(r.RouteNoEdit()->text(), "1");
            // OK needs both a driver and a drop, so it is still off here and is checked again
            // after both are given.
            EXPECT_FALSE(r.Button("actOK")->isEnabled());  // no driver, no drop yet
            r.DriverEdit()->setText("Dan");
            r.DriverChange();
            r.ShowDropDialog = Choose('D', 8);
            r.actAddExecute();
            r.ShowDropDialog = Choose('R', 3);
            r.actAddExecute();
            r.ShowDropDialog = Choose('D', 7);
            r.actAddExecute();
            // The rack goes back to route 99.
            r.Locate(r.Rows->Locate("DRA_CODE", TVxFBValue::FromString("R003"))
                         ? r.Rows->FieldByName("BDR_DROP_ID").AsInteger()
                         : 0);
            // Removing a drop does not delete it; it moves back to the set's route 99, where the
            // final query finds R003.
            r.actRemoveExecute();
            EXPECT_TRUE(r.Button("actOK")->isEnabled());
            r.actOKExecute();
            return r.result() == QDialog::Accepted;
        };
    };
    dialog.ShowDialog = [](TPdgRouteList& d) {
        d.NameEdit()->setText("North");
        d.NameChange();
        d.actAddExecute();
        d.actOKExecute();
        return d.result() == QDialog::Accepted;
    };
    EXPECT_EQ(dialog.AddSet(), 3);
    EXPECT_EQ(Rows("select BDR_SET_ID, NAME, PRINT_DEFAULT_ROUTE from TBL_BDR_SET where BDR_SET_ID = 3"),
              "3|North|T\n");
    const std::string route = Rows("select BDR_ROUTE_ID from TBL_BDR_ROUTE where BDR_SET_ID = 3 and BDR_ROUTE_NO = 1");
    ASSERT_FALSE(route.empty());
    // IDs below 100 are used by the default routes, so an ordinary route starts at 100. stoi stops
    // at the line break that Rows adds.
    EXPECT_GE(std::stoi(route), 100);
    // The drops were added as D008, R003, D007 and got the orders 1, 2, 3. D007 still has 3 after
    // the rack left, so removing does not close the gap.
    EXPECT_EQ(Rows("select R.BDR_ROUTE_NO, D.BDR_ORDER, D.DRA_CODE, R.DRIVER_NAME from TBL_BDR_DROP D join TBL_BDR_ROUTE R "
                   "on R.BDR_ROUTE_ID = D.BDR_ROUTE_ID where R.BDR_SET_ID = 3 order by 1, 3"),
              "1|3|D007|Dan\n1|1|D008|Dan\n99|2|R003|Default Route\n");
}

TEST_F(RouteSetTest, FullSetsRefusedAndRemovedSetTakesItsRoutesAndDrops)
{
    // Five sets use up all the numbers, so AddSet returns 0 and shows the limit text instead of
    // opening a dialog.
    AddSets({1, 2, 3, 4, 5});
    TPdgRouteList dialog(*data);
    EXPECT_EQ(dialog.AddSet(), 0);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, TPdgRouteList::LimitText);

    Exec("insert into TBL_BDR_ROUTE (BDR_ROUTE_ID, BDR_SET_ID, BDR_ROUTE_NO, DRIVER_NAME) values (100, 2, 1, 'Ed')");
    // Moves one drop of set 2 to its new route, so both the default route 98 and the ordinary
    // route 100 have drops to remove.
    Exec("update TBL_BDR_DROP set BDR_ROUTE_ID = 100 where BDR_ROUTE_ID = 98 and DRA_CODE = 'D007'");
    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrYes; };
    dialog.RemoveSet(2);
    EXPECT_EQ(Rows("select count(*) from TBL_BDR_SET where BDR_SET_ID = 2"), "0\n");
    EXPECT_EQ(Rows("select count(*) from TBL_BDR_ROUTE where BDR_SET_ID = 2"), "0\n");
    EXPECT_EQ(Rows("select count(*) from TBL_BDR_DROP where BDR_ROUTE_ID in (98, 100)"), "0\n");
    // Set 1 still has its three drops, which shows that the removal stays within set 2.
    EXPECT_EQ(Rows("select count(*) from TBL_BDR_DROP where BDR_ROUTE_ID = 99"), "3\n");
}

TEST_F(RouteSetTest, DefaultRouteIsReadOnlyAndARouteNumberIsUsedOnce)
{
    AddSets({1});
    Exec("insert into TBL_BDR_ROUTE (BDR_ROUTE_ID, BDR_SET_ID, BDR_ROUTE_NO, DRIVER_NAME) values (100, 1, 1, 'Ed')");
    // Route 100 was inserted with a fixed ID, so the generator is moved up to it; the next route
    // then gets 101 and does not collide.
    Exec("set generator GEN_TBL_BDR_ROUTE_ID to 100");
    Exec("update TBL_BDR_DROP set BDR_ROUTE_ID = 100 where DRA_CODE = 'D007'");
    TPdgRouteList dialog(*data);
    // Shows that the dialog for route 99 was really opened; if that branch never ran, its checks
    // would be skipped without a failure.
    bool checked = false;
    // Serves two dialogs in turn: first the route being added, then the default route opened for
    // editing. The route number tells them apart.
    dialog.PrepareRouteDialog = [&checked](TPdgBDR& route) {
        route.ShowDialog = [&checked](TPdgBDR& r) {
            if (r.RouteNoEdit()->text() == "99") {
                EXPECT_TRUE(r.RouteNoEdit()->isReadOnly());
                EXPECT_TRUE(r.DriverEdit()->isReadOnly());
                EXPECT_FALSE(r.Button("actAdd")->isEnabled());
                EXPECT_FALSE(r.Button("actRemove")->isEnabled());
                // The order of the drops may still be changed on route 99, although its number,
                // driver and set of drops may not.
                EXPECT_TRUE(r.Button("actUp")->isEnabled());
                EXPECT_FALSE(r.Button("actOK")->isEnabled());
                checked = true;
                return false;
            }
            // A second route numbered 1 keeps OK off and the labels red.
            r.DriverEdit()->setText("Fay");
            r.DriverChange();
            r.ShowDropDialog = Choose('D', 8);
            r.actAddExecute();
            EXPECT_TRUE(r.Button("actOK")->isEnabled());
            // Number 1 already belongs to Ed's route. The handler is called after setText, and it
            // turns OK off and the label red until the number is changed to 2.
            r.RouteNoEdit()->setText("1");
            r.RouteNoChange();
            EXPECT_FALSE(r.Button("actOK")->isEnabled());
            EXPECT_EQ(r.RouteNoLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
            r.RouteNoEdit()->setText("2");
            r.RouteNoChange();
            r.actOKExecute();
            return r.result() == QDialog::Accepted;
        };
    };
    dialog.ShowDialog = [](TPdgRouteList& d) {
        d.actAddExecute();  // route 2
        // Finds the default route by its number and makes it current, so that the remove and edit
        // actions below apply to it.
        for (int row = 0; row < d.Grid()->rowCount(); ++row)
            if (d.Grid()->item(row, 0)->text() == "99") d.Grid()->setCurrentCell(row, 0);
        EXPECT_FALSE(d.Button("actRemove")->isEnabled());
        d.actEditExecute();
        d.actOKExecute();
        return d.result() == QDialog::Accepted;
    };
    dialog.EditSet(1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(Rows("select BDR_ROUTE_NO, DRIVER_NAME from TBL_BDR_ROUTE where BDR_SET_ID = 1 order by 1"),
              "1|Ed\n2|Fay\n99|Default Route\n");
    // D007 was put on Ed's route and D008 was taken by Fay's, so the rack is the one drop left on
    // the default route.
    EXPECT_EQ(Rows("select DRA_CODE from TBL_BDR_DROP where BDR_ROUTE_ID = 99"), "R003\n");
}
