// A small form for the edit control tests: the edit under test, a second
// control to leave it for, and an in-memory record behind both.
#pragma once

#include "MemoryDataSource.h"

#include "foundation/forms/VxDataAwareEdit.h"

#include "platform/ui/Beep.h"
#include "platform/ui/FormAccess.h"
#include "platform/ui/QtText.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>
#include <string>

template <class Edit>
struct EditTestForm {
    QWidget form;
    Edit* edit = new Edit(&form);
    QLineEdit* other = new QLineEdit(&form);
    MemoryDataSource data;

    EditTestForm()
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(edit);
        layout->addWidget(other);
        form.show();
    }
    ~EditTestForm() { edit->SetDataSource(nullptr); }

    // Adds a field to the record and binds the edit to it.
    void Bind(const std::string& name, std::optional<std::string> value = std::nullopt)
    {
        data.AddField(name, std::move(value));
        edit->SetDataSource(&data);
        edit->SetDataField(name);
    }

    // Types `text` into the edit and answers how many beeps it caused.
    long Type(const std::string& text)
    {
        const long before = vxui::BeepCount();
        vxui::TypeText(edit, vxui::ToQt(text));
        return vxui::BeepCount() - before;
    }
    void Leave() { vxui::FocusControl(other); }
    bool ShowsInvalid() const { return edit->palette().color(QPalette::Base) == clVxInvalid; }
    bool ShowsValid() const { return edit->palette().color(QPalette::Base) == QColor(Qt::white); }
};
