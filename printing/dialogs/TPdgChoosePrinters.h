// TPdgChoosePrinters ("Configure Printers"): per user, how labels, page
// reports and renewal notices print: the printer, GDI or an advanced driver,
// the page layout, preview, or a label or renewal file of a chosen format.
// Used shown (File | Configure Printers...) and silently: loading the saved
// choices and applying them sets up the three print engines.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TPrintEngine;

class TPdgChoosePrinters : public TPVxDialog {
public:
    explicit TPdgChoosePrinters(QWidget* owner = nullptr);

    void LoadPrinterDefaults(const std::vector<std::string>* layoutNames, TPrintEngine& label, TPrintEngine& report,
                             TPrintEngine& renewal);
    // Saves every choice (and copies it to the list with SaveToList), then
    // ApplyToEngines.
    void ApplyPrinterChoices();
    void ApplyToEngines();
    bool Applied() const { return applied_; }
    bool SaveToList = false;

    static std::vector<std::string> FilterDriverList(const std::vector<std::string>& printerList, bool showAll);
    void FixLabelDriverSelection();
    void FixRenewalDriverSelection();
    std::string BrowseOutputFile(const std::string& kind, const std::string& fileName);
    bool ValidateOutputFiles();
    // The OK checks; their messages, empty when the choices pass.
    std::string ChoiceMessages();

    // ---- handlers ----
    void FormShow();
    void actOKExecute();
    void actCancelExecute();
    void actLabelFileNameExecute();
    void actRenewalFileNameExecute();
    void setLabelControlStates();
    void setRenewalControlStates();
    void chkLabelShowAllClick();
    void chkRenewalShowAllClick();
    void ForceValidDropdownSelection(QComboBox* box);
    void ForceValidLabelPrinterFileTypeDropdownSelection();
    void ForceValidRenewalPrinterFileTypeDropdownSelection();
    void cbLabelTextDriverExit();
    void cbRenewalTextDriverExit();
    // What the Browse buttons show; tests replace it. Gets the title, the
    // current name and its default suffix; gives the chosen name, or empty.
    std::function<std::string(const std::string&, const std::string&, const std::string&)> SaveDialog;

    // ---- controls ----
    QTabWidget* pcChoosePrinters;
    QWidget *tsLabelPrinter, *tsPagePrinter, *tsRenewalPrinter;
    QPushButton *OKBtn, *CancelBtn;
    QRadioButton *optLabelSpool, *optLabelFile;
    QGroupBox* gbLabelSpool;
    QLabel *lbLabelPrinterName, *lbLabelPageLayoutName;
    QComboBox *cbLabelPrinter, *cbLabelDriver, *cbLabelLayout;
    QCheckBox *chkLabelAdvanced, *chkLabelPreview, *chkAddEndOfBundleLabel, *chkAddEndOfContainerLabel,
        *chkLabelShowAll;
    QGroupBox* GroupBox4;
    QLabel *lbLabelFileName, *lbLabelFileFormat;
    QLineEdit* txtLabelFile;
    QPushButton* btnLabelFile;
    QComboBox* cbLabelTextDriver;
    QComboBox* cbPagePrinter;
    QCheckBox* cbPagePreview;
    QRadioButton *optRenewalSpool, *optRenewalFile;
    QGroupBox* gbRenewalSpool;
    QLabel *lbRenewalPrinterName, *lbRenewalPageLayoutName;
    QComboBox *cbRenewalPrinter, *cbRenewalDriver, *cbRenewalLayout;
    QCheckBox *chkRenewalAdvanced, *chkRenewalPreview, *chkRenewalShowAll;
    QGroupBox* gbRenewalFile;
    QLabel *lbRenewalFileName, *lbRenewalFileFormat;
    QLineEdit* txtRenewalFile;
    QPushButton* btnRenewalFile;
    QComboBox* cbRenewalTextDriver;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLabelTab();
    void BuildPageTab();
    void BuildRenewalTab();
    void Bind();
    bool FormCloseQuery();
    void LoadPrinterName(QComboBox* box, const std::string& saved);

    TPrintEngine* label_ = nullptr;
    TPrintEngine* report_ = nullptr;
    TPrintEngine* renewal_ = nullptr;
    bool loading_ = false;
    bool applied_ = false;
};

// The label and renewal file formats, in the order the dialog offers them.
const std::vector<std::string>& LabelFileFormats();
const std::vector<std::string>& RenewalFileFormats();
