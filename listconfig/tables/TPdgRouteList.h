// TPdgRouteList ("Bundle Delivery Route Set"): one bundle delivery route set,
// its name, whether the bundle top reports print its default route 99, and
// its routes, with the entry operations of the Configure List dialog's
// "Bundle Delivery Route Sets" page. Routes are edited in TPdgBDR through
// this dialog's controller.
#pragma once

#include "listconfig/editors/TPdgListEditor.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class TPdgBDR;
class TPdmBDR;

class TPdgRouteList : public TPdgListEditor {
public:
    TPdgRouteList(TPdmBDR& data, QWidget* parent = nullptr);
    ~TPdgRouteList() override;

    // The set dialog itself; shown modally unless a test answers it.
    std::function<bool(TPdgRouteList&)> ShowDialog = [](TPdgRouteList& d) { return d.exec() == QDialog::Accepted; };
    // Prepares the route dialog before it is shown (tests answer it here).
    std::function<void(TPdgBDR&)> PrepareRouteDialog;
    // What a new set prints: the list's key List.Reports.BundleTops.DefaultRoutes.Print.
    bool PrintDefaultRoute = false;

    int AddSet();
    int EditSet(int key);
    int RemoveSet(int key);

    void FormActivate() override;
    void actAddExecute() override;
    void actEditExecute() override;
    void actRemoveExecute() override;
    void actCancelExecute() override;
    bool actApplyExecute() override;
    void EnableSet();
    void NameChange();
    void PrintDefaultClick();

    QLineEdit* NameEdit() const { return edName_; }
    QCheckBox* PrintDefaultBox() const { return cbPrintDefault_; }

    static constexpr const char* LimitText = "You are not allowed to have more than 5 sets.";
    static constexpr const char* RemoveSetQuestion =
        "Are you sure you want to remove this set and all of the routes that it holds?";

private:
    int ShowSet();
    // Finds the set and the route again after the route dialog; false when
    // the set is gone (the route dialog discarded a new set).
    bool LocateSetAndRoute(int set, int route);

    TPdmBDR& data_;
    int shownSet_ = 0;
    QLabel* lblSetNo_ = nullptr;
    QLineEdit* edName_ = nullptr;
    QCheckBox* cbPrintDefault_ = nullptr;
};
