/*
 * Presents the current row of a Firebird dataset to linked controls as named fields of edit text.
 * A control's write goes through a Field into the dataset, then back out to the links as
 * DataChange and on to the dataset's other data sources through Announce. News from those sources
 * arrives by way of peer_ and follower_ and ends in NotifyLinks, which also discards the cached
 * fields. The announcing_ flag keeps this object's own announcements from being taken for outside
 * moves.
 */
#include "foundation/data/VxFBDataSource.h"

#include "foundation/text/VxDateTime.h"
#include "base/VxException.h"
#include "platform/fb/TVxFBDataSet.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>

// One column of the dataset's current row, seen as edit text.
class TVxFBDataSource::Field : public IVxField {
public:
    Field(TVxFBDataSource& owner, int index) : owner_(owner), index_(index) {}

    std::string FieldName() const override { return Column().Name; }
    bool IsNull() const override { return Value().IsNull(); }

    std::string GetEditText() const override
    {
        // Null has to be caught before the conversions, as it is shown as empty text rather than
        // as a date or value.
        if (IsNull())
            return {};
        return IsDate() ? DateToStrUS(Value().AsDateTime()) : Value().AsString();
    }

    void SetEditText(const std::string& text) override
    {
        if (text.empty()) {
            Clear();
            return;
        }
        if (IsDate()) {
            const TDateTime date = StrToDateLenient(text);
            // Both tests come before the write, so a refused date leaves the column as it was and
            // the links hear nothing.
            if (date == 0 || !IsValidDateText(text))
                throw EConvertError("'" + text + "' is not a valid date");
            Source().WriteValue(index_, TVxFBValue::FromDate(date));
        } else {
            Source().WriteValue(index_, TVxFBValue::FromString(text));
        }
        owner_.FieldChanged(this);
    }

    void Clear() override
    {
        Source().WriteValue(index_, TVxFBValue::Null());
        owner_.FieldChanged(this);
    }

    std::string DefaultExpression() const override { return {}; }

    // Whole-number columns take digits and signs, scaled and floating ones
    // also the decimal point; other columns take anything.
    bool IsValidChar(char c) const override
    {
        const int type = Column().SqlType;
        const bool whole = (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && Column().Scale == 0;
        // Firebird stores scaled numbers as integers with a negative power of ten: 1234 in a
        // column of scale -2 is 12.34. Such a column therefore needs the decimal point although
        // its type is an integer one.
        const bool fractional = type == SQL_FLOAT || type == SQL_DOUBLE || type == SQL_D_FLOAT ||
                                ((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && Column().Scale < 0);
        if (!whole && !fractional)
            return true;
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // can hold for characters outside ASCII.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-')
            return true;
        return fractional && c == '.';
    }

    int MaxLength() const override
    {
        const int type = Column().SqlType;
        return type == SQL_TEXT || type == SQL_VARYING ? Column().Length : 0;
    }

private:
    TVxFBDataSet& Source() const { return owner_.dataSet_; }
    const TVxFBColumn& Column() const { return Source().Column(index_); }
    const TVxFBValue& Value() const { return Source().ReadValue(index_); }
    bool IsDate() const { return Column().SqlType == SQL_TYPE_DATE; }

    TVxFBDataSource& owner_;
    int index_;
};

TVxFBDataSource::TVxFBDataSource(TVxFBDataSet& dataSet) : dataSet_(dataSet), peer_(&dataSet)
{
    // Hooks the follower to this object's own peer on the dataset, the way by which moves made
    // through other data sources get here.
    follower_.SetDataSource(&peer_);
}

TVxFBDataSource::~TVxFBDataSource()
{
    // Walks a copy, as the other notification loops do, because a link may remove itself from
    // links_ while it is being called.
    for (IVxDataLink* link : std::vector<IVxDataLink*>(links_))
        link->DataSourceGone();
}

IVxField* TVxFBDataSource::FindField(const std::string& name)
{
    if (!dataSet_.Active())
        return nullptr;
    const int index = dataSet_.FieldIndex(name);
    if (index < 0)
        return nullptr;
    // Fields are created on first use and kept under the name as the caller spelled it. The
    // pointer returned is good only until the next NotifyLinks, so callers should look the field
    // up again rather than hold on to it.
    std::unique_ptr<Field>& field = fields_[name];
    if (!field)
        field = std::make_unique<Field>(*this, index);
    return field.get();
}

bool TVxFBDataSource::IsEditing() const
{
    const TVxDataSetState state = dataSet_.State();
    return state == TVxDataSetState::dsEdit || state == TVxDataSetState::dsInsert;
}

bool TVxFBDataSource::CanModify() const
{
    return dataSet_.Active() && !dataSet_.IsEmpty();
}

void TVxFBDataSource::Edit()
{
    if (IsEditing())
        return;
    dataSet_.Edit();
    NotifyEditing();
}

void TVxFBDataSource::UpdateRecord()
{
    for (IVxDataLink* link : std::vector<IVxDataLink*>(links_))
        link->UpdateData();
}

void TVxFBDataSource::Post()
{
    if (!IsEditing())
        return;
    // The controls' text must reach the fields before the dataset writes the row, or the last
    // typing would be lost. If either step throws, NotifyEditing is not reached.
    UpdateRecord();
    dataSet_.Post();
    NotifyEditing();
}

void TVxFBDataSource::Refresh()
{
    dataSet_.Refresh();
    DataSetChanged();
}

void TVxFBDataSource::DataSetChanged()
{
    NotifyLinks();
    Announce();
}

void TVxFBDataSource::NotifyLinks()
{
    fields_.clear();  // a reopened dataset may order its columns anew
    for (IVxDataLink* link : std::vector<IVxDataLink*>(links_)) {
        // The editing state is told first, so a control already knows whether it is in editing
        // when it reloads its value.
        link->EditingChanged();
        link->DataChange(nullptr);
    }
}

void TVxFBDataSource::MovedElsewhere()
{
    // While this object is announcing, the links have already been told. Running NotifyLinks then
    // would also clear fields_ and destroy the Field whose SetEditText or Clear is still on the
    // call stack.
    if (!announcing_)
        NotifyLinks();
}

void TVxFBDataSource::Announce()
{
    announcing_ = true;
    try {
        VxDataSetChanged(dataSet_);
    } catch (...) {
        // The flag must be reset on failure too; left set, it would make this source ignore later
        // moves made elsewhere.
        announcing_ = false;
        throw;
    }
    announcing_ = false;
}

void TVxFBDataSource::FieldChanged(IVxField* field)
{
    for (IVxDataLink* link : std::vector<IVxDataLink*>(links_))
        link->DataChange(field);
    Announce();
}

void TVxFBDataSource::NotifyEditing()
{
    for (IVxDataLink* link : std::vector<IVxDataLink*>(links_))
        link->EditingChanged();
    Announce();
}

void TVxFBDataSource::AddLink(IVxDataLink* link)
{
    links_.push_back(link);
}

void TVxFBDataSource::RemoveLink(IVxDataLink* link)
{
    std::erase(links_, link);
}
