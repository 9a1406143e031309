// VxSubscriptionStatus: the newspaper part, then the shopper part.
#include "subscribers/subscription/VxSubscriptionStatus.h"

namespace {

void Paint(TSubscriptionStatusLine& line, TStatusColour panel, TStatusColour font)
{
    line.Panel = panel;
    line.Font = font;
}

// A start more than one day after the last newspaper close.
bool DelayedStart(const TSubscriptionFacts& f)
{
    const TDateTime year1900 = EncodeDate(1900, 1, 1);
    return f.InitialStartDate != 0 && f.LastNPCloseDate > year1900 && f.InitialStartDate - f.LastNPCloseDate > 1;
}

}  // namespace

TSubscriptionStatusLine SubscriptionStatusLine(const TSubscriptionFacts& f)
{
    TSubscriptionStatusLine line;
    std::string newspaper, shopper;
    bool onHold = false;
    const bool delayed = f.NewspaperType > 0 && f.NpStatusId == 1 && DelayedStart(f);
    if (f.NewspaperType > 0) {
        if (f.NpStatusId == 1) {
            if (delayed) {
                newspaper = "Delayed Newspaper Start";
                Paint(line, TStatusColour::Yellow, TStatusColour::Black);
            } else if (!f.StopFlag || (f.ShopperType == 2 && !f.LciNpStopFlag && f.LciShopperStopFlag)) {
                newspaper = "Newspaper " + f.NpStatusText;
                Paint(line, TStatusColour::Green, TStatusColour::White);
            } else {
                newspaper = "Newspaper On Hold" + (f.Extend ? std::string(": Extend") : ": " + f.ExtendTypeText);
                Paint(line, TStatusColour::Yellow, TStatusColour::Black);
                onHold = true;
            }
        } else {
            newspaper = "Newspaper " + f.NpStatusText;
            Paint(line, TStatusColour::Red, TStatusColour::White);
        }
        line.Visible = true;
    }
    if (f.ShopperType == 2 && !onHold) {
        const bool newspaperActive = f.NewspaperType != 0 && f.NpStatusId == 1;
        const bool leadsTheLine = !(newspaperActive && !delayed);
        if (f.ShopperDeliveredById == 3) {
            shopper = "No Shopper Delivery";
            if (!newspaperActive) Paint(line, TStatusColour::Red, TStatusColour::White);
        } else {
            const bool held = f.StopFlag && f.LciShopperStopFlag;
            shopper = held ? "Shopper On Hold" : "Shopper " + f.ShopperStatusText;
            if (leadsTheLine) {
                if (f.ShopperStatusId == 1)
                    Paint(line, held ? TStatusColour::Yellow : TStatusColour::Blue,
                          held ? TStatusColour::Black : TStatusColour::White);
                else if (!delayed)
                    Paint(line, TStatusColour::Red, TStatusColour::White);
            }
        }
        if (!newspaper.empty()) shopper = " and " + shopper;
        line.Visible = true;
    }
    line.Text = newspaper + shopper;
    return line;
}
