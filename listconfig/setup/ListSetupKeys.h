// The controls of the Configure List dialog that stand for one list key
// each: the mail-class pages and the plain keys of the General, Subscriptions
// and Defaults pages. One table row per control, in the order the page shows
// them, so the dialog builds, loads and saves every control the same way.
#pragma once

#include <string>
#include <vector>

enum class TKeyControl {
    Check,   // check box, a Boolean key
    Text,    // text edit, the text as typed
    Number,  // max-papers edit: clamped to [minimum, maximum] on load and when left
    Lookup,  // program-database lookup, the chosen id
};

// How a change of the control is tracked: ConfigChange or MarkChanged.
enum class TChangeMark { Config, Mark };

struct TKeyBinding {
    const char* control;  // the control's name
    const char* caption;  // caption or label
    TKeyControl kind;
    const char* key;      // the list key
    TChangeMark mark;
    int minimum = 0;      // Number: the hidden up-down's range
    int maximum = 0;
    int maxLength = 0;    // Text: the longest text, 0 for no limit
    bool digitsOnly = false;
    const char* lookup = nullptr;  // Lookup: the lookup's name in ListSetupLookups()
};

// A program-database lookup: the rows it lists, the id and the name shown.
struct TLookupSource {
    const char* name;
    const char* sql;
};

const std::vector<TKeyBinding>& PeriodicalMailBindings();
const std::vector<TKeyBinding>& MarketingMailBindings();
const std::vector<TLookupSource>& ListSetupLookups();
const TLookupSource* FindLookup(const std::string& name);

// The integer of a text, 0 when the text is not one.
int IntegerOfText(const std::string& text);
int ClampToRange(int value, int minimum, int maximum);

// A USPS publication or mailer number as the pages show it: its digits, six
// as "123-456", eight as "1234-5678", any other count unbroken.
std::string FormatMailerID(const std::string& text);
