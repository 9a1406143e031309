// The prorate-or-discount question, offscreen: what each frame says and
// which choices the amounts allow.
#include "platform/ui/tests/QtTestApp.h"
#include "subscribers/rates/TPdgProrateOrDiscount.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the dialog without a user, from amounts to frame texts to the choice it closes with. The
// over- and underpayment are set first and FormActivate then turns them into enabled choices and
// wording, so a changed amount shows after the next activation. The button test runs the real
// modal loop and compares both the exec() result and the recorded choice.
Currency C(const char* text) { return Currency::FromString(text); }

TEST(ProrateOrDiscountTest, AmountsAsUSCurrency)
{
    // 1234567.125 lies halfway between 12 and 13 cents and is expected as .12, so rounding halves
    // upward would break it. A negative amount takes parentheses in place of a minus sign.
    for (const auto& [in, out] : std::vector<std::pair<const char*, const char*>> {
             {"4", "$4.00"}, {"1234.5", "$1,234.50"}, {"1234567.125", "$1,234,567.12"}, {"-12", "($12.00)"}})
        EXPECT_EQ(CurrencyToUSText(C(in)), out) << in;
}

TEST(ProrateOrDiscountTest, FramesFollowTheAmounts)
{
    EnsureQtApp();
    TPdgProrateOrDiscount dlg;
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Payment does not match subscription rate");
    dlg.SetOverPayment(C("1234.5"));
    dlg.SetUnderPayment(C("4"));
    dlg.FormActivate();
    EXPECT_TRUE(dlg.ProrateEnabled());
    EXPECT_TRUE(dlg.DiscountEnabled());
    EXPECT_EQ(dlg.ProrateText(), "You may choose to prorate the subscription by extending it at the rate that best "
                                 "matches the payment. The overpayment is: $1,234.50");
    EXPECT_EQ(dlg.DiscountText(), "You may choose to discount the subscription by extending it to the next term that "
                                  "is higher than the payment. The underpayment is: $4.00");

    // The same dialog is activated again, so the refusals must replace the texts and enabled
    // states left by the first amounts.
    dlg.SetOverPayment(Currency());
    dlg.SetUnderPayment(Currency());
    dlg.FormActivate();
    EXPECT_FALSE(dlg.ProrateEnabled());
    EXPECT_FALSE(dlg.DiscountEnabled());
    EXPECT_EQ(dlg.ProrateText(), "You may not choose to prorate this payment, because at the subscriber's current "
                                 "rate, the lowest cost term exceeds the amount of the payment.");
    EXPECT_EQ(dlg.DiscountText(), "You may not choose to discount this payment, because the payment exceeds the "
                                  "longest subscription term at the subscriber's current rate.");
}

TEST(ProrateOrDiscountTest, ButtonsCloseWithTheirChoice)
{
    EnsureQtApp();
    TPdgProrateOrDiscount dlg;
    dlg.SetOverPayment(C("4"));
    // Both amounts are above zero so that both choices are open: click() does nothing on a
    // disabled button, and exec() would then not return.
    dlg.SetUnderPayment(C("4"));
    struct TCase {
        const char* Button;
        TProrateOrDiscountChoice Choice;
        int Result;
    };
    for (const TCase& c : {TCase {"btnDiscount", TProrateOrDiscountChoice::DiscountButton, QDialog::Accepted},
                           TCase {"btnProrate", TProrateOrDiscountChoice::ProrateButton, QDialog::Accepted},
                           TCase {"btnCancel", TProrateOrDiscountChoice::CancelButton, QDialog::Rejected}}) {
        // The user answers once the dialog is up and active.
        QTimer::singleShot(0, &dlg, [&] {
            // The timer is set before exec() blocks and fires inside its loop. Handling the
            // pending events here lets the dialog finish showing before the click closes it.
            QCoreApplication::processEvents();
            dlg.findChild<QPushButton*>(c.Button)->click();
        });
        EXPECT_EQ(dlg.exec(), c.Result) << c.Button;
        EXPECT_EQ(dlg.Button(), c.Choice) << c.Button;
    }
}

}  // namespace
