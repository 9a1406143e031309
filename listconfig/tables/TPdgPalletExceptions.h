// TPdgPalletExceptions ("Pallet Exceptions") and TPdgEditPalletException
// ("Edit Pallet Exception"): the destinations the Periodicals presort always
// makes pallets for. A grid of text over one configuration value, written
// only on Apply or OK. Entries the grid cannot show are named in a warning
// when the dialog opens and written back unchanged.
#pragma once

#include "foundation/forms/VxDialog.h"
#include "listconfig/tables/PalletExceptionEntries.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TvxConfig;

class TPdgEditPalletException : public TPVxDialog {
public:
    explicit TPdgEditPalletException(QWidget* parent = nullptr);

    // Handed over both ways.
    std::string DestinationType, DestinationZip;

    void FormShow();
    void TypeChange();
    void ZipChange();
    void actOKExecute();
    QComboBox* TypeList() const { return cbType_; }
    QLineEdit* ZipEdit() const { return teZip_; }
    QPushButton* OkButton() const { return btnOK_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* cbType_ = nullptr;
    QLineEdit* teZip_ = nullptr;
    QPushButton *btnOK_ = nullptr, *btnCancel_ = nullptr;
};

class TPdgPalletExceptions : public TPVxDialog {
public:
    TPdgPalletExceptions(TvxConfig& config, QWidget* parent = nullptr);

    // The edit dialog; shown modally unless a test answers it.
    std::function<bool(TPdgEditPalletException&)> ShowEditDialog = [](TPdgEditPalletException& d) {
        return d.exec() == QDialog::Accepted;
    };

    void FormShow();
    void actAddExecute();
    void actEditExecute();
    void actRemoveExecute();
    void actApplyExecute();
    void actOKExecute();
    void actCancelExecute();
    void EnableButtons();

    // The rows shown, in grid order (none for the single empty row).
    std::vector<TPalletException> Rows() const;
    const std::vector<std::string>& Unreadable() const { return unreadable_; }
    QTableWidget* Grid() const { return sgDestinations_; }
    QPushButton* Button(const std::string& name) const;

    static constexpr const char* UnreadableWarning =
        "These pallet exceptions cannot be shown here and are kept as they are:";

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsEmpty() const;
    void SetRow(int row, const TPalletException& value);
    bool EditRow(TPalletException& value);

    TvxConfig& config_;
    std::vector<std::string> unreadable_;
    QTableWidget* sgDestinations_ = nullptr;
    std::vector<QPushButton*> buttons_;
    bool shown_ = false;
};
