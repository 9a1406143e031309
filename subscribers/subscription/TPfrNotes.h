// TPfrNotes: a memo bound to the NOTE field of whatever row it is given
// (the subscriber's, or a carrier's in the list configuration).
#pragma once

#include <QFrame>

class QPlainTextEdit;
class TVxFBDataSet;

class TPfrNotes : public QFrame {
public:
    explicit TPfrNotes(QWidget* parent = nullptr);

    void SetDataSource(TVxFBDataSet* dataSet);
    bool HasDataSource() const { return dataSet_ != nullptr; }
    void ClearDataSource();
    QPlainTextEdit* Memo() const { return memo_; }

private:
    TVxFBDataSet* dataSet_ = nullptr;
    bool showing_ = false;
    QPlainTextEdit* memo_ = nullptr;
};
