// Delivery types and pay types: short lists that come with the system and
// that the user may rename (rows the system defines keep their names) or
// hide. Their rows belong to the Configure List dialog's set-up
// transaction: a change stays pending there until that dialog applies, and
// only Edit is offered.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TVxFBDataSet;

// What tells the two tables apart.
struct TTypeTable {
    const char* caption;      // of the list
    const char* editCaption;  // of the edit dialog
    const char* keyField;
    bool delivery;            // delivery types show and hold "Digital"
};

extern const TTypeTable kDeliveryTypeTable;
extern const TTypeTable kPayTypeTable;

// The edit dialog of the current row.
class TPdgEditType : public TPVxDialog {
public:
    TPdgEditType(TVxFBDataSet& rows, const TTypeTable& table, QWidget* parent = nullptr);

    void FormShow();
    bool FormCloseQuery() { return true; }
    // The description's change: what may be edited and whether OK may be pressed.
    void DescriptionChange();
    void actOKExecute();
    void actCancelExecute();

    QLineEdit* Description() const { return description_; }
    QCheckBox* Box(const std::string& field) const;
    QPushButton* OK() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QCheckBox* AddBox(QWidget* parent, class QVBoxLayout* layout, const char* field, const char* caption);

    TVxFBDataSet& rows_;
    const TTypeTable& table_;
    QLineEdit* description_ = nullptr;
    std::map<std::string, QCheckBox*> boxes_;
    QPushButton* ok_ = nullptr;
};

class TPdgEditDeliveryType : public TPdgEditType {
public:
    explicit TPdgEditDeliveryType(TVxFBDataSet& rows, QWidget* parent = nullptr)
        : TPdgEditType(rows, kDeliveryTypeTable, parent) {}
};

class TPdgEditPayType : public TPdgEditType {
public:
    explicit TPdgEditPayType(TVxFBDataSet& rows, QWidget* parent = nullptr) : TPdgEditType(rows, kPayTypeTable, parent) {}
};

// The list of the rows, by id.
class TPdgTypeList : public TPVxDialog {
public:
    TPdgTypeList(TVxFBDataSet& rows, const TTypeTable& table, QWidget* parent = nullptr);

    void FormShow();
    void EnableButtons();
    void actEditExecute();
    void actOKExecute() { accept(); }
    void actCancelExecute() { reject(); }
    void RefreshGrid();

    // The edit dialog: shown modally unless a test answers it.
    std::function<bool(TPdgEditType&)> ShowEdit;
    QTableWidget* Grid() const { return grid_; }
    QPushButton* Button(const std::string& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TVxFBDataSet& rows_;
    const TTypeTable& table_;
    QTableWidget* grid_ = nullptr;
    std::map<std::string, QPushButton*> buttons_;
};

class TPdgDeliveryTypes : public TPdgTypeList {
public:
    explicit TPdgDeliveryTypes(TVxFBDataSet& rows, QWidget* parent = nullptr)
        : TPdgTypeList(rows, kDeliveryTypeTable, parent) {}
};

class TPdgPayTypes : public TPdgTypeList {
public:
    explicit TPdgPayTypes(TVxFBDataSet& rows, QWidget* parent = nullptr) : TPdgTypeList(rows, kPayTypeTable, parent) {}
};
