// The values of a form: each named value holds an expression (a quoted
// string, a number, a "#" reference or an "=" formula with "@" functions) and
// the text it evaluates to. A table holds the values of one stamping or one
// job and evaluates them in passes, so values may depend on one another in
// any order.
#pragma once

#include "printengine/core/PrintEngineExceptions.h"

#include <map>
#include <string>
#include <vector>

// Failures of reading a form package's layout or a form data document.
class VXPE_EXCEPTION FormException : public PrintEngineException {
public:
    explicit FormException(const std::string& message) : PrintEngineException(message) {}
};

// One field of a form package's layout.
struct FormField {
    std::string name;
    int page = 0;
    double top = 0, left = 0, bottom = 0, right = 0;
    bool hidden = false;
    bool fill = false;
    std::string expression;
    std::string returnName;
};

class Value {
public:
    enum Type { Unknown = 0, Numeric = 1, String = 2 };

    Value() = default;
    Value(const std::string& name, const std::string& expression);
    explicit Value(const FormField& field);

    void setExpression(const std::string& expression);
    // Evaluates the current text; true when the value is now evaluated.
    bool evaluate();
    bool setTextAndEvaluate(const std::string& text);
    // A resolved reference: the other value's result, evaluated.
    void takeResultOf(const Value& other);
    void setText(const std::string& text) { text_ = text; }

    const std::string& getName() const { return name_; }
    const std::string& getExpression() const { return expression_; }
    const std::string& getText() const { return text_; }
    const std::string& getReturnName() const { return returnName_; }
    std::string getTypeName() const;
    double getNumber() const { return number_; }
    bool isDone() const { return literal_ || evaluated_; }
    bool isString() const { return type_ == String; }
    bool isNumeric() const { return type_ == Numeric; }
    bool isHidden() const { return hidden_; }
    bool isFill() const { return fill_; }
    bool hasReturn() const { return !returnName_.empty(); }
    int getPage() const { return page_; }
    double getTop() const { return top_; }
    double getBottom() const { return bottom_; }
    double getLeft() const { return left_; }
    double getRight() const { return right_; }

private:
    bool literal_ = false;
    bool evaluated_ = false;
    bool fill_ = false;
    bool hidden_ = false;
    std::string name_;
    std::string expression_;
    std::string text_;
    std::string returnName_;
    double number_ = 0;
    int type_ = Unknown;
    int page_ = 0;
    double top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
};

class ValueTable {
public:
    ValueTable() = default;
    ValueTable(const ValueTable& other) { *this = other; }
    ValueTable& operator=(const ValueTable& other);

    // Stores a copy under its name; a value with a page marks that page,
    // with hasData, in the used pages.
    void insert(const Value& value, bool hasData);
    bool find(const std::string& name);
    bool first();
    bool next();
    Value& current() { return cursor_->second; }
    size_t size() const { return values_.size(); }
    void clear();

    // True when the value waits for another value.
    bool substitute(Value& value);
    std::string applyFunctions(const std::string& text, const std::string& owner);
    // True when values were still waiting after the last pass.
    bool evaluateAll();
    // Passes the last evaluateAll took.
    int passCount() const { return passes_; }

    const std::map<int, bool>& usedPages() const { return usedPages_; }
    void markPage(int page, bool hasData) { usedPages_[page] = hasData; }
    const Value* lookUp(const std::string& name) const;

private:
    using Dictionary = std::map<double, double>;
    // The result of one "@" call; false when the text must wait.
    bool callFunction(const std::string& name, const std::vector<std::string>& args, const std::string& owner,
                      std::string& result);
    std::string findRate(const std::string& dictionaryName, double y, bool& found) const;
    bool sumRange(const std::string& base, double y, std::string& result);

    std::map<std::string, Value> values_;
    std::map<std::string, Value>::iterator cursor_ = values_.end();
    std::map<std::string, Dictionary> dictionaries_;
    std::map<int, bool> usedPages_;
    int passes_ = 0;
};

// The text cut into unquoted and quoted segments, quotes kept.
std::vector<std::string> splitQuoted(const std::string& text);
// The text with unescaped double quotes dropped and backslash escapes resolved.
std::string unescapeText(const std::string& text);
