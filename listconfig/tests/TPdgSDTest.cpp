// District delivery routes: a new district's drops in order, a location
// named twice in one district refused with the duplicate message (and
// allowed in another district), the name required, and a removed district
// taking its drops with it.
#include "ListSetupFixture.h"

#include "listconfig/tables/TPdgSD.h"
#include "listconfig/tables/TPdmSD.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace listconfigtest;

namespace {

class DistrictTest : public ListFixture {
protected:
    std::unique_ptr<TPdmSD> data;

    void SetUp() override
    {
        ListFixture::SetUp();
        Exec("insert into TBL_AGENT (AGENT_ID, NAME_LAST, NAME_FIRST) values (7, 'Able', 'Ann')");
        Exec("insert into TBL_AGENT (AGENT_ID, NAME_LAST, NAME_COMPANY) values (8, 'Baker', 'News Co')");
        data = std::make_unique<TPdmSD>(list.dbcList);
    }

    // The drop dialog answered: the dealer of `key`, then OK; true when it closed.
    static std::function<bool(TPdgEditDropSD&)> ChooseDealer(int key, bool* refused = nullptr)
    {
        return [key, refused](TPdgEditDropSD& drop) {
            drop.FormShow();
            drop.LocationList()->setCurrentIndex(drop.LocationList()->findData(key));
            drop.LocationChange();
            const bool ok = drop.actOKExecute();
            if (!ok) {
                if (refused) *refused = true;
                drop.FormClose();
            }
            return ok;
        };
    }
};

}  // namespace

TEST_F(DistrictTest, DropsInOrderAndADuplicateLocationRefused)
{
    auto dialog = std::make_unique<TPdgSD>(*data);
    bool refused = false;
    dialog->ShowDialog = [&refused](TPdgSD& d) {
        d.NameEdit()->setText("North");
        d.NameChange();
        d.ShowDropDialog = ChooseDealer(8);
        d.actAddExecute();
        d.ShowDropDialog = ChooseDealer(7);
        d.actAddExecute();
        d.ShowDropDialog = ChooseDealer(8, &refused);
        d.actAddExecute();
        d.actOKExecute();
        return d.result() == QDialog::Accepted;
    };
    const int north = dialog->AddDistrict();
    dialog.reset();  // one dialog on the data module at a time
    ASSERT_GT(north, 0);
    EXPECT_TRUE(refused);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, TPdgEditDropSD::DuplicateMessage);
    EXPECT_EQ(boxes.Shown().back().buttons, vxui::mbCancel);
    EXPECT_EQ(Rows("select SD_ORDER, DRA_CODE from TBL_SD_DROP order by 1"), "1|D008\n2|D007\n");
    EXPECT_EQ(Rows("select DISTRICT_NAME from TBL_SD_ROUTE"), "North\n");

    // The same dealer in a second district is allowed.
    auto second = std::make_unique<TPdgSD>(*data);
    second->ShowDialog = [](TPdgSD& d) {
        d.NameEdit()->setText("South");
        d.NameChange();
        d.ShowDropDialog = ChooseDealer(8);
        d.actAddExecute();
        d.actOKExecute();
        return d.result() == QDialog::Accepted;
    };
    EXPECT_GT(second->AddDistrict(), 0);
    second.reset();
    EXPECT_EQ(Rows("select count(*) from TBL_SD_DROP where DRA_CODE = 'D008'"), "2\n");

    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrYes; };
    TPdgSD remover(*data);
    EXPECT_EQ(remover.RemoveDistrict(north), 0);
    EXPECT_EQ(Rows("select DISTRICT_NAME from TBL_SD_ROUTE"), "South\n");
    EXPECT_EQ(Rows("select count(*) from TBL_SD_DROP"), "1\n");
}

TEST_F(DistrictTest, ADistrictWithoutANameCannotBeClosedWithOK)
{
    TPdgSD dialog(*data);
    dialog.ShowDialog = [](TPdgSD& d) {
        EXPECT_FALSE(d.Button("actOK")->isEnabled());
        d.NameEdit()->setText("East");
        d.NameChange();
        EXPECT_TRUE(d.Button("actOK")->isEnabled());
        d.NameEdit()->setText("");
        d.NameChange();
        EXPECT_FALSE(d.Button("actOK")->isEnabled());
        return false;
    };
    EXPECT_EQ(dialog.AddDistrict(), 0);
    EXPECT_EQ(Rows("select count(*) from TBL_SD_ROUTE"), "0\n");
}
