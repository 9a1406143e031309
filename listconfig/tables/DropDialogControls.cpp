/*
 * Builds the part of a drop dialog that is the same for its callers: a form with the type and
 * location lists, and the two buttons under it. The location list starts empty and no signal is
 * connected, so filling and wiring are left to the caller.
 */
#include "listconfig/tables/DropDialogControls.h"

#include "listconfig/tables/DropLocations.h"
#include "platform/ui/QtText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TDropDialogControls BuildDropDialogControls(QWidget& dialog, QLabel* name)
{
    // Holds plain pointers: the widgets are children of the dialog, which deletes them.
    TDropDialogControls controls;
    auto* layout = new QGridLayout(&dialog);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* form = new QFormLayout;
    controls.type = new QComboBox(&dialog);
    controls.type->setObjectName("lcbType");
    // The type letter goes in as the entry's data, so a caller can read it back without parsing
    // the shown name.
    for (char type : DropTypes) controls.type->addItem(vxui::ToQt(DropTypeName(type)), QChar(type));
    controls.location = new QComboBox(&dialog);
    controls.location->setObjectName("lcbLocation");
    if (name) form->addRow("Name:", name);
    form->addRow("Delivery Type:", controls.type);
    form->addRow("Delivery Location:", controls.location);
    layout->addLayout(form, 0, 0, 1, 3);
    controls.ok = new QPushButton("&OK", &dialog);
    controls.ok->setObjectName("btnOK");
    controls.cancel = new QPushButton("&Cancel", &dialog);
    controls.cancel->setObjectName("btnCancel");
    layout->addWidget(controls.ok, 1, 1);
    layout->addWidget(controls.cancel, 1, 2);
    return controls;
}
