// TPfrCarriers: a carrier tab of the main window (Racks, Dealers,
// Contractors, Home Delivery Routes): the carriers in key order with Add,
// Edit and Remove (and Toggle of the Active flag where there is one), each
// through the carrier's edit dialog. TPfrRacks adds "Show NIE", which is
// off when the program starts, so racks of newspapers in education are
// listed only on request.
#pragma once

#include "foundation/forms/VxGridSort.h"
#include "listconfig/carriers/CarrierKinds.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QPushButton;
class QTableWidget;
class TPdgEditCarrier;
class TPdmEditCarrier;
class TVxFBDatabase;
struct TCarrierSettings;

class TPfrCarriers : public QWidget {
public:
    TPfrCarriers(TCarrierType type, QWidget* parent = nullptr);
    ~TPfrCarriers() override;

    // The list's database (the open list by default).
    std::function<TVxFBDatabase*()> Database;
    std::function<TCarrierSettings()> ReadSettings;
    // Prepares each edit dialog before use (tests answer it here).
    std::function<void(TPdgEditCarrier&)> PrepareDialog;

    void actResetExecute();  // after a list is opened
    void actDoneExecute();   // when it is closed
    void EnableButtons();
    void Refresh();
    void actAddExecute();
    void actEditExecute();
    void actRemoveExecute();
    void actToggleExecute();
    void CheckBox1Click();
    void CellClick(int row, int column);
    void TitleClick(int column);

    const TCarrierKind& Kind() const { return kind_; }
    QTableWidget* Grid() const { return grid_; }
    QPushButton* Button(const std::string& name) const;
    QCheckBox* ShowNIE() const { return CheckBox1_; }
    int CurrentId() const;
    bool LocateId(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TPdgEditCarrier> MakeDialog();
    // Runs one entry operation in a new edit dialog; false when the list
    // was closed while the dialog was open (its data is gone then).
    bool RunDialog(const std::function<void(TPdgEditCarrier&)>& operation);
    int KeyColumn() const;

    const TCarrierKind& kind_;
    QTableWidget* grid_ = nullptr;
    QCheckBox* CheckBox1_ = nullptr;
    std::map<std::string, QPushButton*> buttons_;
    std::unique_ptr<TPdmEditCarrier> data_;
    TPdgEditCarrier* dialog_ = nullptr;  // the edit dialog while one runs
    bool open_ = false;
    bool cellClicked_ = false;
    TVxGridSort sort_;
    int pressX_ = -1;
};

class TPfrRacks : public TPfrCarriers {
public:
    explicit TPfrRacks(QWidget* parent = nullptr) : TPfrCarriers(TCarrierType::Rack, parent) {}
};
class TPfrAgents : public TPfrCarriers {
public:
    explicit TPfrAgents(QWidget* parent = nullptr) : TPfrCarriers(TCarrierType::Dealer, parent) {}
};
class TPfrDeliveryRoutes : public TPfrCarriers {
public:
    explicit TPfrDeliveryRoutes(QWidget* parent = nullptr) : TPfrCarriers(TCarrierType::Route, parent) {}
};
class TPfrContractors : public TPfrCarriers {
public:
    explicit TPfrContractors(QWidget* parent = nullptr) : TPfrCarriers(TCarrierType::Contractor, parent) {}
};
