// The view of a dataset that data-aware controls bind to: one current
// record whose fields read and write as edit text, an editing state, and
// links that hear about changes. The Firebird dataset implements it; the
// controls know nothing else of the data layer.
#pragma once

#include <string>

// One field of the current record.
class IVxField {
public:
    virtual ~IVxField() = default;
    virtual std::string FieldName() const = 0;
    virtual bool IsNull() const = 0;
    // The field's edit text (empty for Null).
    virtual std::string GetEditText() const = 0;
    // Raises when the text does not read as the field's type; an empty
    // text makes the field Null.
    virtual void SetEditText(const std::string& text) = 0;
    virtual void Clear() = 0;  // to Null
    // The field's default expression, empty when none.
    virtual std::string DefaultExpression() const = 0;
    // Characters the field takes while the user types (digits only for a
    // number field); anything else is refused at the keyboard.
    virtual bool IsValidChar(char c) const = 0;
    // Longest text the field holds; 0 when unlimited.
    virtual int MaxLength() const = 0;
};

// Told by the data source about its record; a control owns one per field.
class IVxDataLink {
public:
    virtual ~IVxDataLink() = default;
    // The record's values changed (another record, a refresh, a cancel);
    // `field` is the one changed field, or null for the whole record.
    virtual void DataChange(IVxField* field) = 0;
    // The data source began or ended editing.
    virtual void EditingChanged() = 0;
    // The record is about to be written: move the control's text into its field.
    virtual void UpdateData() = 0;
    // The data source is going away.
    virtual void DataSourceGone() = 0;
};

class IVxDataSource {
public:
    virtual ~IVxDataSource() = default;
    virtual IVxField* FindField(const std::string& name) = 0;
    // Editing or inserting.
    virtual bool IsEditing() const = 0;
    virtual bool CanModify() const = 0;
    // Puts the record into editing (a no-op while already editing).
    virtual void Edit() = 0;
    // Notes that the record was changed by a control.
    virtual void Modified() = 0;
    // Asks every link to write its control's text into its field.
    virtual void UpdateRecord() = 0;
    // Writes the record to the database and ends editing.
    virtual void Post() = 0;
    // Reads the record back from the database.
    virtual void Refresh() = 0;
    virtual void AddLink(IVxDataLink* link) = 0;
    virtual void RemoveLink(IVxDataLink* link) = 0;
};
