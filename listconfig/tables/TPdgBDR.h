// TPdgBDR ("Bundle Delivery Route Route"): one bundle delivery route, its
// number, driver and ordered drops. A drop is taken from the set's default
// route 99 and given back to it when removed, so every location stays on
// exactly one route of the set. The dialog works through the set dialog's
// edit controller; TPdgEditDropBDR ("Bundle Delivery Route") chooses the
// location of one drop among those still on the default route.
#pragma once

#include "listconfig/editors/TPdgListEditor.h"
#include "listconfig/tables/DropLocations.h"

#include <functional>
#include <map>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class TPdmBDR;

class TPdgEditDropBDR : public TPVxDialog {
public:
    // `code` is the drop's location when editing, empty when adding.
    TPdgEditDropBDR(TPdmBDR& data, const std::string& code, QWidget* parent = nullptr);

    void FormShow();
    void TypeChange();
    void LocationChange();
    bool actOKExecute();
    void actCancelExecute();

    // The chosen location's code ("D007").
    const std::string& Code() const { return code_; }
    QComboBox* TypeList() const { return lcbType_; }
    QComboBox* LocationList() const { return lcbLocation_; }
    QPushButton* OKButton() const { return btnOK_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The locations of a type still on the default route, and the drop's own.
    std::vector<TDropLocation> FreeLocations(char type);
    void FillLocations(char type, int select);
    void UpdateFieldDRA();

    TPdmBDR& data_;
    const std::string ownCode_;
    std::string code_;
    std::string designCaption_ = "Bundle Delivery Route";
    QComboBox *lcbType_ = nullptr, *lcbLocation_ = nullptr;
    QPushButton *btnOK_ = nullptr, *btnCancel_ = nullptr;
};

class TPdgBDR : public TPdgListEditor {
public:
    TPdgBDR(TPdmBDR& data, QWidget* parent = nullptr);

    // The route dialog itself and the drop dialog; shown modally unless a
    // test answers them.
    std::function<bool(TPdgBDR&)> ShowDialog = [](TPdgBDR& d) { return d.exec() == QDialog::Accepted; };
    std::function<bool(TPdgEditDropBDR&)> ShowDropDialog = [](TPdgEditDropBDR& d) {
        return d.exec() == QDialog::Accepted;
    };

    // Entry operations of the set dialog, through its controller.
    int AddRoute(TVxDataEvents& controller);
    int EditRoute(int key, TVxDataEvents& controller);
    int RemoveRoute(int key, TVxDataEvents& controller);

    void FormActivate() override;
    void actAddExecute() override;
    void actEditExecute() override;
    void actRemoveExecute() override;
    void actCancelExecute() override;
    bool actApplyExecute() override;
    void EnableRoute();
    void RouteNoChange();
    void DriverChange();
    bool IsRouteNumberFree();

    QLineEdit* SetEdit() const { return edSet_; }
    QLineEdit* RouteNoEdit() const { return edRouteNo_; }
    QLineEdit* DriverEdit() const { return edDriver_; }
    QLabel* RouteNoLabel() const { return lblRouteNo_; }

    static constexpr const char* DropMissing = "Unable to locate the drop record.";
    static constexpr const char* ReplacementMissing = "Unable to locate the replacement drop record.";

private:
    int ShowRoute(TVxDataEvents& controller);
    int SetKey();
    int RouteKey();
    int RouteNo();
    bool DefaultOrSetZero();
    // Moves the drop of the default route with this code into the route.
    void TakeFromDefault(const std::string& code, int order, const char* missing);
    void SelectDrop(int key);

    TPdmBDR& data_;
    QLabel *lblSet_ = nullptr, *lblRouteNo_ = nullptr, *lblDriver_ = nullptr;
    QLineEdit *edSet_ = nullptr, *edRouteNo_ = nullptr, *edDriver_ = nullptr;
    std::map<std::string, std::string> names_;  // location code -> name, for the grid
};
