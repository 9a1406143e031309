// The verbs of subscriber-money and earned-income: one subscriber's payment
// fit, unearned balance and headless posting, and a month of the income
// book closed or set up. Each verb prints its result lines and gives the
// tool's exit status (0 done, 1 refused with the reason printed).
#pragma once

#include <functional>
#include <string>

class TPdmList;

int FitVerb(TPdmList& list, int id, const std::string& amountText, const std::string& dateText,
            const std::string& choice);
// A subscriber the list does not hold is refused.
int BalanceVerb(TPdmList& list, int id);
// The amount is refused unless it is a plain decimal number.
int PostVerb(TPdmList& list, int id, const std::string& codeText, const std::string& amountText,
             const std::string& initials, const std::string& dateText);
int CloseMonthVerb(TPdmList& list, const std::string& runDate, const std::string& period, const std::string& month);
int SetUpVerb(TPdmList& list, const std::string& dateText);

// A subscriber number of the command line; raises when it is none.
int ParseSubscriberId(const std::string& text);

// Opens the list with the program's settings (as the tools have them), runs
// `verb` on it, rolls back whatever it left open and closes the list. A
// failure is printed as "<tool>: <message>" on stderr and gives 2.
int RunOnList(const char* tool, const std::string& listFile, const std::function<int(TPdmList&)>& verb);
