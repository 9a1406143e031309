// TPdgRouteTable ("Route Table Dialog"): the shopper route saturation table
// with its routes' activity, and the two bundle route options; it compares
// the table with the postal tables when it opens and applies.
// TPdgEditRoute ("Edit Route") edits one ZIP Code, route and count.
#pragma once

#include "listconfig/editors/TPdgListEditor.h"

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class TPdmRouteTable;
class TVxPostalTables;

class TPdgEditRoute : public TPVxDialog {
public:
    TPdgEditRoute(TPdmRouteTable& data, QWidget* parent = nullptr);

    void FormShow();
    void EditChange();
    bool actOKExecute();
    void actCancelExecute();
    void FormClose() override;

    QLineEdit* ZipEdit() const { return teZip_; }
    QLineEdit* RouteEdit() const { return teRoute_; }
    QLineEdit* CountEdit() const { return teCount_; }
    QCheckBox* ActiveBox() const { return cbActive_; }
    QLabel* DuplicateLabel() const { return lblDuplicate_; }
    QPushButton* OKButton() const { return btnOK_; }

private:
    TPdmRouteTable& data_;
    QLineEdit *teZip_ = nullptr, *teRoute_ = nullptr, *teCount_ = nullptr;
    QCheckBox* cbActive_ = nullptr;
    QLabel* lblDuplicate_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};

class TPdgRouteTable : public TPdgListEditor {
public:
    TPdgRouteTable(TPdmRouteTable& data, QWidget* parent = nullptr);

    std::string Title;
    int RouteType = 1;
    const TVxPostalTables* PostalTables = nullptr;  // the caller's
    bool ResidentialOnly = false;
    bool OverrideSaturationErrors = false;
    // The edit dialog; shown modally unless a test answers it.
    std::function<bool(TPdgEditRoute&)> ShowEditRoute = [](TPdgEditRoute& d) { return d.exec() == QDialog::Accepted; };

    void FormShow();
    void ToggleActive();
    bool ValidateRoutes();
    bool actApplyExecute() override;
    void actOKExecute() override;
    void actCancelExecute() override;
    void EnableRouteTable();

    QCheckBox* ResidentialBox() const { return cbResidential_; }
    QCheckBox* OverrideBox() const { return cbOverride_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPdmRouteTable& data_;
    QCheckBox *cbResidential_ = nullptr, *cbOverride_ = nullptr;
    bool optionClicked_ = false;
    int pressX_ = -1;
};
