// The finder grid's model (see TFinderModel.h).
#include "subscribers/finder/TFinderModel.h"

#include "platform/ui/QtText.h"
#include "subscribers/finder/TPdmFindAddress.h"

namespace {

// Decides by name which columns sort and align as numbers. ZIP and PHONE are not among them, so
// their texts keep leading zeros. A new numeric column whose name does not end in _ID or _SEQ has
// to be listed here.
bool IsNumberColumn(int column)
{
    const std::string name = TPdmFindAddress::Columns()[column].Name;
    return name == "ADDRESS_ID" || name.ends_with("_ID") || name.ends_with("_SEQ") || name == "FIRM_COUNT" ||
           name == "TAX_AMOUNT" || name == "CASS_STATUS" || name == "COUNTY_CODE" || name == "NOTICE_COUNT" ||
           name == "GIFT_FROM";
}

}  // namespace

void TFinderModel::SetResult(const TFinderResult* result)
{
    // The pointer changes between the two reset calls, so views drop their indexes into the old
    // rows. The model only borrows the result: pass null before the rows are rewritten in place,
    // as TPfrFindAddress::Search does.
    beginResetModel();
    result_ = result;
    endResetModel();
}

void TFinderModel::SetCaption(int column, const QString& caption)
{
    const auto& columns = TPdmFindAddress::Columns();
    // The first caption set copies the whole column table, since headerData reads only captions_
    // once it is not empty.
    if (captions_.empty())
        for (const auto& c : columns) captions_.push_back(c.Caption ? QString::fromLatin1(c.Caption) : QString());
    captions_.at(column) = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TFinderModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no children.
    return parent.isValid() || !result_ ? 0 : result_->RecordCount();
}

int TFinderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(TPdmFindAddress::Columns().size());
}

QVariant TFinderModel::data(const QModelIndex& index, int role) const
{
    if (!result_ || !index.isValid()) return {};
    if (role == Qt::DisplayRole) {
        const std::string text = result_->Text(index.row(), index.column());
        // Numbers sort as numbers when the user sorts by a column.
        if (IsNumberColumn(index.column()) && !text.empty()) {
            bool ok = false;
            const double number = QString::fromLatin1(text.c_str()).toDouble(&ok);
            // Text that does not parse as a number falls through and is shown as it is.
            if (ok) return number;
        }
        return vxui::ToQt(text);
    }
    if (role == Qt::TextAlignmentRole && IsNumberColumn(index.column()))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TFinderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (!captions_.empty()) return captions_.at(section);
    const char* caption = TPdmFindAddress::Columns().at(section).Caption;
    return caption ? QString::fromLatin1(caption) : QString();
}
