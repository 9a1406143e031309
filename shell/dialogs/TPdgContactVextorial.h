// TPdgContactVextorial ("Contacting Vextorial"): how to reach Vextorial's
// support: phone and fax from the program data module, and the links of
// the contact page, knowledge base, supply store and forum.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <functional>
#include <string>

class QLabel;

class TPdgContactVextorial : public TPVxDialog {
public:
    explicit TPdgContactVextorial(QWidget* parent = nullptr);

    static constexpr const char* kContactPage = "https://www.vextorial.example/contact";
    static constexpr const char* kKnowledgeBase = "https://www.vextorial.example/kb";
    static constexpr const char* kSupplyStore = "https://store.vextorial.example/";
    static constexpr const char* kForum = "https://forum.vextorial.example/";
    static constexpr const char* kStoreQuery =
        "?utm_source=program&utm_medium=help&utm_term=supplies&utm_campaign=program_menu";

    // Opens an address with the desktop; tests replace it.
    std::function<void(const std::string&)> OpenOnDesktop;

    void FormActivate() override;
    int Execute();
    void ShowPhoneNumbers();
    // The address a click on a link label opens.
    static std::string LinkTarget(const std::string& labelAddress);

    QLabel* lblPhone;
    QLabel* lblFax;
    QLabel* Label10;  // the knowledge base

private:
    QLabel* AddLink(const char* address, int x, int y);
};

// The one dialog of the run (set while it lives).
extern TPdgContactVextorial* dgContactVextorial;
