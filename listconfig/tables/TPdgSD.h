// TPdgSD ("District Delivery Routes"): one district delivery route, its name
// and its ordered drops, on the common list editor shape, with the entry
// operations of the Configure List dialog's Districts page.
// TPdgEditDropSD ("District Delivery Route") chooses one drop's location.
#pragma once

#include "listconfig/editors/TPdgListEditor.h"
#include "listconfig/tables/DropLocations.h"

#include <functional>
#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class TPdmSD;

class TPdgEditDropSD : public TPVxDialog {
public:
    TPdgEditDropSD(TPdmSD& data, QWidget* parent = nullptr);

    void FormShow();
    void TypeChange();
    void LocationChange();
    bool actOKExecute();
    void actCancelExecute();
    void FormClose() override;

    QComboBox* TypeList() const { return lcbType_; }
    QComboBox* LocationList() const { return lcbLocation_; }

    static constexpr const char* DuplicateMessage = "That location is already in the route.";

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillLocations(char type, int select);
    void UpdateFieldDRA();

    TPdmSD& data_;
    std::string designCaption_ = "District Delivery Route";
    QComboBox *lcbType_ = nullptr, *lcbLocation_ = nullptr;
    QLabel* lblName_ = nullptr;
    QPushButton *btnOK_ = nullptr, *btnCancel_ = nullptr;
};

class TPdgSD : public TPdgListEditor {
public:
    TPdgSD(TPdmSD& data, QWidget* parent = nullptr);

    // The district dialog itself; shown modally unless a test answers it.
    std::function<bool(TPdgSD&)> ShowDialog = [](TPdgSD& d) { return d.exec() == QDialog::Accepted; };
    // The drop dialog; shown modally unless a test answers it.
    std::function<bool(TPdgEditDropSD&)> ShowDropDialog = [](TPdgEditDropSD& d) {
        return d.exec() == QDialog::Accepted;
    };

    int AddDistrict();
    int EditDistrict(int key);
    int RemoveDistrict(int key);

    void FormActivate() override;
    void EnableDistrict();
    void NameChange();
    QLineEdit* NameEdit() const { return edName_; }

private:
    int DistrictKey();
    int ShowDistrict();

    TPdmSD& data_;
    QLabel* lblName_ = nullptr;
    QLineEdit* edName_ = nullptr;
    std::map<std::string, std::string> names_;  // location code -> name, for the grid
};
