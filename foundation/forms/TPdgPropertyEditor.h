// TPdgPropertyEditor ("Properties Editor"): every key of the schema file
// with its type and current value, read from the configuration service it
// is handed (by dotted key, not through the typed tree); a search over the
// dotted names (full mode) or titles (user mode); one key at a time edited
// in TPdgEditProperty. The last column marks values that differ from their
// defaults. The schema is read anew at every fill of the grid.
//
// Grid rows count as the form shows them: row 0 is the title row, key rows
// are 1..KeyRowCount().
#pragma once

#include "foundation/forms/TPdgEditProperty.h"
#include "foundation/forms/VxDialog.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TvxConfig;
class TvxProperty;

class TPdgPropertyEditor : public TPVxDialog {
public:
    explicit TPdgPropertyEditor(QWidget* parent = nullptr);
    ~TPdgPropertyEditor() override;

    // Settings made by the caller before showing.
    TvxConfig* Config = nullptr;
    bool UserMode = false;
    std::string SchemaFile;
    // First segments of dotted names whose keys are not listed (any case).
    std::vector<std::string> ExcludedGroups;

    // Handlers.
    void FormShow();
    void FormHide();
    void FormClose() override;
    void actOKExecute();
    void actEditExecute();
    void actFilterExecute();
    void actResetExecute();
    void propsDblClick();
    void propsSelectCell(int row);
    void teQueryChange();
    void teQueryEnter();
    void teQueryExit();
    // Zeroing `key` consumes it.
    void teQueryKeyDown(int& key, Qt::KeyboardModifiers shift);
    void tmrKeyPauseTimer();

    // Shows the dialog modally; a schema that cannot be listed while
    // showing reaches the caller as the exception.
    int ShowModal();

    // Fills the grid from the schema and selects `selectRow` when above 0.
    void FillGrid(int selectRow = 0);

    int KeyRowCount() const;
    // The current key row, 0 when none.
    int CurrentRow() const;
    void SelectRow(int row);
    std::string Cell(int column, int row) const;
    // The key row of a dotted name, 0 when it is not listed.
    int RowOf(const std::string& path) const;
    TvxProperty* RowProperty(int row) const;
    // The one-key editor (made once, reused).
    TPdgEditProperty& EditDialog() { return *editProperty_; }

    static constexpr const char* kCalculatedNotEditable = "You can't edit calculated properties.";
    static constexpr const char* kObsoleteNotEditable = "You can't edit obsolete properties.";

    QLineEdit* teQuery;
    QTableWidget* props;
    QPushButton* btnFilter;
    QPushButton* btnReset;
    QPushButton* btnEdit;
    QPushButton* btnOK;
    QAction* actOK;
    QAction* actEdit;
    QAction* actFilter;
    QAction* actReset;
    QTimer* tmrKeyPause;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct AccessFlags;
    void ClearRows();
    void AddRow(std::unique_ptr<TvxProperty> property);
    bool Listed(const TvxProperty& property, AccessFlags& flags) const;
    bool Matches(const TvxProperty& property, const std::string& query) const;
    int VisibleRows() const;

    std::vector<std::unique_ptr<TvxProperty>> rows_;
    std::unique_ptr<TPdgEditProperty> editProperty_;
    bool shown_ = false;
    bool resetting_ = false;
    bool rememberedHelp_ = false;
    bool modal_ = false;
    std::exception_ptr showFailure_;
};
