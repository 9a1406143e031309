// The gift recipients grid (see TPfrGiftRecipients.h).
#include "subscribers/subscription/TPfrGiftRecipients.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/QtText.h"
#include "subscribers/record/TPdmEditAddress.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Runs the gift recipients query for one subscriber and copies its rows as text into a read-only
// grid. The headings and field names are parallel arrays, so position c in both describes grid
// column c. Load may be called again for another subscriber; the query stays open until the next
// Load or Unload.
const char* const kColumns[] = {"ID", "Name", "Address", "City", "St", "Zip", "Expires"};
const char* const kFields[] = {"ADDRESS_ID", "NAME", "ADDR1", "CITY", "STATE", "ZIP", "RENEWAL_DATE"};

}  // namespace

TPfrGiftRecipients::TPfrGiftRecipients(QWidget* parent) : QFrame(parent)
{
    setObjectName("frGiftRecipients");
    grid_ = new QTableWidget(0, 7, this);
    grid_->setObjectName("grdGiftRecipients");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < 7; ++c) grid_->setHorizontalHeaderItem(c, new QTableWidgetItem(kColumns[c]));
    grid_->verticalHeader()->hide();
    (new QVBoxLayout(this))->addWidget(grid_);
}

void TPfrGiftRecipients::Load(int addressId)
{
    TVxFBDataSet& ds = PdmEditAddress->Lookup("fdsGiftRecipients");
    // The query is closed first so that the new parameter takes effect when it opens again.
    ds.Close();
    ds.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    ds.Open();
    // Dropping the old rows keeps a repeated load from adding to them.
    grid_->setRowCount(0);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        for (int c = 0; c < 7; ++c) {
            const TVxFBField f = ds.FieldByName(kFields[c]);
            // Column 6 is the expiration date, the one column formatted as a date; a null date
            // gives a blank cell. A new column before it would shift this index and the count of
            // 7.
            const std::string text =
                c == 6 ? (f.IsNull() ? std::string() : FormatDateTimeUS("mm/dd/yyyy", f.AsDateTime())) : f.AsString();
            grid_->setItem(row, c, new QTableWidgetItem(vxui::ToQt(text)));
        }
    }
    loaded_ = true;
}

void TPfrGiftRecipients::Unload()
{
    PdmEditAddress->Lookup("fdsGiftRecipients").Close();
    grid_->setRowCount(0);
    loaded_ = false;
}
