// TPfrInserts: the main window's Inserts tab. Lists the inserts with their
// newspaper and shopper activity (a click in either check-box column
// switches it at once), and adds, edits and removes them through
// TPdgInsertRoute.
#pragma once

#include "foundation/forms/VxGridSort.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QPushButton;
class QTableWidget;
class TPdgInsertRoute;
class TPdmInsertRoutes;
struct TInsertSettings;

class TPfrInserts : public QWidget {
public:
    explicit TPfrInserts(QWidget* parent = nullptr);
    ~TPfrInserts() override;

    // The list's settings the tab reads (the main configuration by default).
    std::function<TInsertSettings()> ReadSettings;
    // Prepares each insert dialog before use (tests answer it here).
    std::function<void(TPdgInsertRoute&)> PrepareDialog;

    void actResetExecute();  // after a list is opened
    void actDoneExecute();   // when it is closed
    void EnableButtons();
    void RefreshInserts();
    void actAddExecute();
    void actEditExecute();
    void actRemoveExecute();
    void actToggleExecute();
    void actToggleSHOPPERExecute();
    void actDeactivateExecute();
    void actSHOPPERDeactivateExecute();
    void CellClick(int row, int column);
    void TitleClick(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    QTableWidget* Grid() const { return mdbgInserts_; }
    QPushButton* Button(const std::string& name) const;
    int CurrentInsert() const;
    bool LocateInsert(int insert);

private:
    TPdmInsertRoutes* Data();
    std::unique_ptr<TPdgInsertRoute> MakeDialog();
    void Toggle(bool shopper);

    QTableWidget* mdbgInserts_ = nullptr;
    std::map<std::string, QPushButton*> buttons_;
    std::unique_ptr<TPdmInsertRoutes> data_;
    bool open_ = false;
    TVxGridSort sort_;
};
