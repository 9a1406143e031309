// The renewal messages of a list: a read-only list of the messages and the
// edit dialog of one message, ten lines of text. The lines are as long as
// the notice style prints them: 79 characters, 41 on one-sided post cards.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TVxFBDatabase;

// The stored text of a message as its lines, and back (each line ended by
// a carriage return and line feed).
std::vector<std::string> MessageLines(const std::string& text);
std::string MessageText(const std::vector<std::string>& lines);

// The notice style whose messages print on one-sided post cards.
constexpr int kPostCardNotices = 3;

class TPdgEditMessage : public TPVxDialog {
public:
    // `noticeReport` is the list's notice style (List.Renewal.NotifyReport).
    TPdgEditMessage(TVxFBDatabase& list, int msgId, int noticeReport, QWidget* parent = nullptr);

    void FormActivate() override;
    bool FormCloseQuery();
    void eventsChange();
    void teLineChange();
    bool actApplyExecute();
    void actOKExecute();
    void actCancelExecute();

    QLineEdit* Line(int number) const { return lines_[static_cast<std::size_t>(number - 1)]; }
    QPushButton* Button(const std::string& name) const;
    TVxDataEvents& Events() { return events_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    TVxFBTransaction ibtEditMessage;
    TVxFBDataSet fdsMessage;
    TVxDataEvents events_;
    int noticeReport_;
    std::vector<std::string> lineList_;
    std::vector<QLineEdit*> lines_;
    QLabel *type_ = nullptr, *sequence_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr, *apply_ = nullptr;
    bool loading_ = false;
    bool opened_ = false;
};

class TPdgRenewalMessages : public TPVxDialog {
public:
    // `messages` is the list data module's set of messages; `noticeReport`
    // the list's notice style.
    TPdgRenewalMessages(TVxFBDataSet& messages, int noticeReport, QWidget* parent = nullptr);

    void RefreshGrid();
    void btnEditMessageClick();
    void actCloseExecute() { accept(); }
    // The edit dialog: shown modally unless a test answers it.
    std::function<void(TPdgEditMessage&)> ShowEdit;
    QTableWidget* Grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TVxFBDataSet& messages_;
    int noticeReport_;
    QTableWidget* grid_ = nullptr;
    bool cellClicked_ = false;
};
