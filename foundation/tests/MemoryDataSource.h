// An in-memory record behind the data-source interface, for driving the
// data-aware controls without a database: it keeps a stored copy that
// Post writes and Refresh reads back, and counts both.
#pragma once

#include "foundation/data/VxDataSource.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Keeps two copies of each field: the live `value` that controls read and write, and the posted
// one in `stored_`. A control registers through AddLink and is then called back. A change to one
// field reaches the links as DataChange with that field, a Refresh as DataChange(nullptr), and
// Edit and Post as EditingChanged. UpdateRecord goes the other way and asks the links to write
// their pending text into the fields. Links are held as plain pointers and not owned, so a link
// has to be removed before it is destroyed.
class MemoryDataSource : public IVxDataSource {
public:
    class Field : public IVxField {
    public:
        Field(MemoryDataSource& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
        std::string FieldName() const override { return name_; }
        bool IsNull() const override { return !value.has_value(); }
        std::string GetEditText() const override { return value.value_or(""); }
        void SetEditText(const std::string& text) override
        {
            // Empty text becomes Null, so after SetEditText("") IsNull() answers true, just as
            // after Clear().
            value = text.empty() ? std::nullopt : std::optional<std::string>(text);
            owner_.FieldChanged(this);
        }
        void Clear() override
        {
            value.reset();
            owner_.FieldChanged(this);
        }
        std::string DefaultExpression() const override { return defaultExpression; }
        bool IsValidChar(char c) const override { return !validChars || validChars(c); }
        int MaxLength() const override { return maxLength; }

        std::optional<std::string> value;
        std::string defaultExpression;
        std::function<bool(char)> validChars;
        int maxLength = 0;

    private:
        MemoryDataSource& owner_;
        std::string name_;
    };

    ~MemoryDataSource() override
    {
        // Walks a copy of the list, because a link may call RemoveLink from inside the callback,
        // and erasing from `links_` would invalidate the loop's iterators.
        for (IVxDataLink* link : std::vector<IVxDataLink*>(links_))
            link->DataSourceGone();
    }

    Field& AddField(const std::string& name, std::optional<std::string> value = std::nullopt)
    {
        // The live and the stored value start equal, so a Refresh straight after changes nothing.
        // Adding a name again replaces the field and destroys the old one, so references to it
        // must not be kept. Links are not told about the new field.
        auto field = std::make_unique<Field>(*this, name);
        field->value = value;
        Field& result = *field;
        fields_[name] = std::move(field);
        stored_[name] = value;
        return result;
    }

    IVxField* FindField(const std::string& name) override
    {
        auto it = fields_.find(name);
        return it == fields_.end() ? nullptr : it->second.get();
    }
    Field& operator[](const std::string& name) { return *fields_.at(name); }

    bool IsEditing() const override { return editing_; }
    bool CanModify() const override { return canModify; }
    void Edit() override
    {
        // A second call while editing returns early, so links hear of the change of state once.
        if (editing_)
            return;
        editing_ = true;
        for (IVxDataLink* link : links_)
            link->EditingChanged();
    }
    void Modified() override { ++modifiedCount; }
    void UpdateRecord() override
    {
        for (IVxDataLink* link : std::vector<IVxDataLink*>(links_))
            link->UpdateData();
    }
    void Post() override
    {
        // Has to come before the copy: the links still hold text that was typed but not written,
        // and `stored_` would otherwise receive the old values.
        UpdateRecord();
        for (auto& [name, field] : fields_)
            stored_[name] = field->value;
        ++postCount;
        // Cleared before the links are called, so that one asking IsEditing() in its callback
        // already gets false.
        editing_ = false;
        for (IVxDataLink* link : links_)
            link->EditingChanged();
    }
    void Refresh() override
    {
        // Assigns `value` directly instead of through SetEditText, so links get one DataChange for
        // the whole record, not one per field.
        for (auto& [name, field] : fields_)
            field->value = stored_[name];
        ++refreshCount;
        for (IVxDataLink* link : std::vector<IVxDataLink*>(links_))
            link->DataChange(nullptr);
    }
    void AddLink(IVxDataLink* link) override { links_.push_back(link); }
    void RemoveLink(IVxDataLink* link) override { std::erase(links_, link); }

    std::optional<std::string> Stored(const std::string& name) const { return stored_.at(name); }

    bool canModify = true;
    int modifiedCount = 0;
    int postCount = 0;
    int refreshCount = 0;

private:
    void FieldChanged(Field* field)
    {
        for (IVxDataLink* link : std::vector<IVxDataLink*>(links_))
            link->DataChange(field);
    }

    std::map<std::string, std::unique_ptr<Field>> fields_;
    std::map<std::string, std::optional<std::string>> stored_;
    std::vector<IVxDataLink*> links_;
    bool editing_ = false;
};
