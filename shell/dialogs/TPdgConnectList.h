// TPdgConnectList ("Connect to a List in Multi-User Mode"): the server, the
// server path and the list name or alias of a list kept on a Firebird
// server. OK checks them and stores the connection text
// "server:path/name" in User.ConnectToList; the main window then opens it.
// Its "Connection History" menu holds the recent connections.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>
#include <vector>

class QLineEdit;
class QMenu;
class QMenuBar;

class TPdgConnectList : public TPVxDialog {
public:
    explicit TPdgConnectList(QWidget* parent = nullptr);

    struct TConnectParts {
        std::string server, path, name;
    };
    // A stored connection text split into its three parts.
    static TConnectParts SplitConnection(std::string text);
    // The error messages of three entries, in order; empty when they are good.
    static std::vector<std::string> CheckEntries(const std::string& server, const std::string& path,
                                                 const std::string& name, std::string& connection);

    // Shows the main window's recent-connection menu in place of the
    // dialog's own; any of its items closes the dialog.
    void SetHistoryMenu(QMenu* menu);
    void FormShow();
    int Execute();
    void actOKExecute();
    void actCancelExecute();

    QLineEdit* Edit1;  // server name
    QLineEdit* Edit2;  // server path
    QLineEdit* Edit3;  // list name or alias
    // "Connection &History": the main window inserts its recent
    // connections before the separator.
    QMenu* Connect1;
    QAction* HistorySeparator;

private:
    QMenuBar* menuConnect_;
};

// The one dialog of the run (set while it lives).
extern TPdgConnectList* dgConnectList;
