// TVxFBField and TVxFBParam: typed access to one column of the current row
// (of a query or a dataset) and to one named parameter of a statement.
//
//   q.ParamByName("ADDRESS_ID").SetAsInteger(42);
//   std::string last = q.FieldByName("NAME_LAST").AsString();
//   Currency amount = ds.FieldByName("AMOUNT").AsCurrency();
//   bool stopped = ds.FieldByName("STOP_FLAG").AsFlag();   // "T"/"F", null reads as false
//   ds.FieldByName("STOP_FLAG").SetAsFlag(true);           // writes "T"
#pragma once

#include "platform/fb/TVxFBValue.h"

#include <string>

// What the engine said about one result column.
struct TVxFBColumn {
    std::string Name;          // the column's alias, upper case for unquoted names
    std::string RelationName;  // its table, when it comes from one
    int SqlType = 0;           // SQL_TEXT, SQL_LONG, ... (without the null bit)
    int SubType = 0;           // blob sub-type (1 text) or character set of text
    int Scale = 0;             // negative number of decimals of NUMERIC/DECIMAL
    int Length = 0;            // bytes of the value
    bool IsBlob() const;
    bool IsTextBlob() const { return IsBlob() && SubType == 1; }
};

// Something that holds a current row: a query or a dataset.
class TVxFBRecordSource {
public:
    virtual ~TVxFBRecordSource() = default;
    virtual const TVxFBColumn& Column(int index) const = 0;
    // The value with blob content read in.
    virtual const TVxFBValue& ReadValue(int index) = 0;
    // Raises EVxException when the source cannot be written now.
    virtual void WriteValue(int index, TVxFBValue value) = 0;
};

class TVxFBField {
public:
    TVxFBField(TVxFBRecordSource& source, int index) : source_(&source), index_(index) {}

    const std::string& FieldName() const { return source_->Column(index_).Name; }
    const TVxFBColumn& Column() const { return source_->Column(index_); }
    int Index() const { return index_; }

    const TVxFBValue& Value() const { return source_->ReadValue(index_); }
    bool IsNull() const { return Value().IsNull(); }
    std::string AsString() const { return Value().AsString(); }
    int AsInteger() const { return Value().AsInteger(); }
    std::int64_t AsInt64() const { return Value().AsInt64(); }
    Currency AsCurrency() const { return Value().AsCurrency(); }
    double AsDouble() const { return Value().AsDouble(); }
    TDateTime AsDateTime() const { return Value().AsDateTime(); }
    std::string AsBlob() const { return Value().AsString(); }
    bool AsFlag() const { return Value().AsFlag(); }

    void SetValue(TVxFBValue v) { source_->WriteValue(index_, std::move(v)); }
    void SetAsString(std::string v) { SetValue(TVxFBValue::FromString(std::move(v))); }
    void SetAsInteger(int v) { SetValue(TVxFBValue::FromInt(v)); }
    void SetAsInt64(std::int64_t v) { SetValue(TVxFBValue::FromInt(v)); }
    void SetAsCurrency(Currency v) { SetValue(TVxFBValue::FromCurrency(v)); }
    void SetAsDouble(double v) { SetValue(TVxFBValue::FromDouble(v)); }
    void SetAsDate(TDateTime v) { SetValue(TVxFBValue::FromDate(v)); }
    void SetAsDateTime(TDateTime v) { SetValue(TVxFBValue::FromDateTime(v)); }
    void SetAsBlob(std::string bytes) { SetValue(TVxFBValue::FromBlob(std::move(bytes))); }
    void SetAsFlag(bool v) { SetValue(TVxFBValue::FromFlag(v)); }
    void Clear() { SetValue(TVxFBValue::Null()); }

private:
    TVxFBRecordSource* source_;
    int index_;
};

// A named parameter (":NAME" in the statement text). Values are always
// sent bound, never written into the SQL text. An unset parameter is null.
class TVxFBParam {
public:
    explicit TVxFBParam(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const TVxFBValue& Value() const { return value_; }
    bool IsNull() const { return value_.IsNull(); }

    void SetValue(TVxFBValue v) { value_ = std::move(v); }
    void SetAsString(std::string v) { value_ = TVxFBValue::FromString(std::move(v)); }
    void SetAsInteger(int v) { value_ = TVxFBValue::FromInt(v); }
    void SetAsInt64(std::int64_t v) { value_ = TVxFBValue::FromInt(v); }
    void SetAsCurrency(Currency v) { value_ = TVxFBValue::FromCurrency(v); }
    void SetAsDouble(double v) { value_ = TVxFBValue::FromDouble(v); }
    void SetAsDate(TDateTime v) { value_ = TVxFBValue::FromDate(v); }
    void SetAsTime(TDateTime v) { value_ = TVxFBValue::FromTime(v); }
    void SetAsDateTime(TDateTime v) { value_ = TVxFBValue::FromDateTime(v); }
    void SetAsBlob(std::string bytes) { value_ = TVxFBValue::FromBlob(std::move(bytes)); }
    void SetAsFlag(bool v) { value_ = TVxFBValue::FromFlag(v); }
    void Clear() { value_ = TVxFBValue::Null(); }

private:
    std::string name_;
    TVxFBValue value_;
};
