// The seam for the form stamper, which fills USPS forms from form packages
// and lives on the job side of the library. The engine object owns one form
// engine at a time, made by the maker that the form side installs; until it
// has, no form engine can be made.
#pragma once

#include "printengine/core/PageEngine.h"

#include <functional>
#include <memory>
#include <string>

class FormEngine {
public:
    virtual ~FormEngine() = default;
    // The font of the stamped values.
    virtual void setValueFont(const std::string& face, const LinearScaleableDouble& size) = 0;
    // Stamps the package with a data document given as its text (dataIsDocument)
    // or as the name of the file holding it.
    virtual void stamp(const std::string& packageName, const std::string& data, bool dataIsDocument) = 0;
    virtual std::string returnValues() const = 0;
};

using FormEngineMaker = std::function<std::unique_ptr<FormEngine>(PageEngine& pageEngine)>;
void installFormEngineMaker(FormEngineMaker maker);
const FormEngineMaker& formEngineMaker();
