// TFinderModel: the finder grid's view of a search result: one row per
// subscriber, one column per result column, display texts as the search
// keeps them.
#pragma once

#include <QAbstractTableModel>

class TFinderResult;

class TFinderModel : public QAbstractTableModel {
public:
    explicit TFinderModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows a new result (null: none).
    void SetResult(const TFinderResult* result);
    void SetCaption(int column, const QString& caption);
    const TFinderResult* Result() const { return result_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TFinderResult* result_ = nullptr;
    std::vector<QString> captions_;
};
