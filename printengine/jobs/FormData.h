// A form data document: <data> holding one <datum name="..."> per value,
// each datum's content an expression of the form language. Read into a
// table of values that the form engine merges into the form's own.
#pragma once

#include "printengine/jobs/FormValue.h"

#include <expat.h>

#include <string>

class FormData {
public:
    // An empty text gives a document without values.
    explicit FormData(const std::string& text);
    ~FormData();
    FormData(const FormData&) = delete;
    FormData& operator=(const FormData&) = delete;

    // Reads a whole document; raises FormException on a broken one (values
    // read before the fault stay).
    void Parse(const std::string& text);
    ValueTable& values() { return values_; }

private:
    static void StartHandler(void* userData, const XML_Char* name, const XML_Char** atts);
    static void EndHandler(void* userData, const XML_Char* name);
    static void CharacterDataHandler(void* userData, const XML_Char* s, int len);

    XML_Parser parser_ = nullptr;
    bool inData_ = false;
    int depth_ = 0;
    std::string namespaceText_;
    std::string datumText_;
    std::string datumName_;
    ValueTable values_;
};

// The layout of a form package: one value per field, with the flag that
// prints pages without data.
class FormFields {
public:
    explicit FormFields(const std::string& layoutText);
    ~FormFields();
    FormFields(const FormFields&) = delete;
    FormFields& operator=(const FormFields&) = delete;

    void Parse(const std::string& text);
    bool isPrintEmpty() const { return printEmpty_; }
    ValueTable& values() { return values_; }

private:
    static void StartHandler(void* userData, const XML_Char* name, const XML_Char** atts);
    static void EndHandler(void* userData, const XML_Char* name);

    XML_Parser parser_ = nullptr;
    bool inLayout_ = false;
    bool printEmpty_ = false;
    int depth_ = 0;
    std::string namespaceText_;
    ValueTable values_;
};
