// The CASS status display (see VxCassStatus.h).
#include "subscribers/address/VxCassStatus.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/system/VxOsUtil.h"
#include "platform/fb/TVxFBDataSet.h"
#include "subscribers/record/VxCassFields.h"

#include <QLabel>
#include <QPixmap>

// Shows a CASS status number as a picture and a word; the display and the reset after an edit both
// end here, and either label may be null.
void ShowCassStatusImage(int status, QLabel* picture, QLabel* word)
{
    const TCassLook look = CassLookOf(status);
    if (picture) {
        picture->setPixmap(QPixmap(QString::fromStdString(GetProgramDir() + "/" + look.Picture)));
        picture->setToolTip(QString::fromLatin1(look.Picture));
        // Paints at once, even if the caller then keeps the event loop busy.
        picture->repaint();
    }
    if (word) word->setText(QString::fromLatin1(look.Word));
}

void ShowCassStatus(TVxFBDataSet* dataSet, const std::string& prefix, QLabel* picture, QLabel* word)
{
    ShowCassStatusImage(CassStatusOf(dataSet, prefix), picture, word);
}

void ResetCassStatus(TVxFBDataSet& dataSet, const std::string& prefix, QLabel* picture, QLabel* word)
{
    if (!dataSet.Active()) return;
    // Viewers are notified only when ResetCassFields returns true, but status 0 is shown either
    // way.
    if (ResetCassFields(dataSet, prefix)) VxDataSetChanged(dataSet);
    ShowCassStatusImage(0, picture, word);
}
