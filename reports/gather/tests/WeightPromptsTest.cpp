// The postage statement prompts under the offscreen platform: the weight
// limits and questions of OK, the records they return, the unattended
// defaults, and the promotions in force on a statement date.
#include "reports/gather/prompts/TPdgWeights2c.h"
#include "reports/gather/prompts/TPdgWeights3c.h"
#include "reports/gather/prompts/WeightTexts.h"
#include "reports/gather/tests/GatherConfigTest.h"

#include "foundation/forms/TPVxDBTextEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/tests/QtTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

using gathertest::GatherConfigTest;
using namespace vxui;

// Drives the two postage prompts by setting their fields and calling the OK check directly, with
// message boxes answered by a handler. Just the modal cancel test needs an event loop.
class WeightPromptsTest : public GatherConfigTest {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        GatherConfigTest::SetUp();
        InsertWeightsByRoute = false;
    }

    // Presses OK with the values; the boxes shown and the answers given.
    struct TOk {
        // Accepted is what the OK check returned, and Boxes holds the text of each message box in
        // the order shown, so a test can tell a silent refusal from an explained one.
        bool Accepted = false;
        std::vector<std::string> Boxes;
    };
    static TOk PressOk(TPdgWeights2c& d, const std::string& percentage, const std::string& weight,
                       const std::string& rideAlong, int answer = mrYes)
    {
        // All three fields are set on every call, so nothing typed by an earlier step carries
        // over.
        d.ed_adprcnt->setText(QString::fromStdString(percentage));
        d.ed_weight->setText(QString::fromStdString(weight));
        d.ed_raweight->setText(QString::fromStdString(rideAlong));
        TOk ok;
        // A box that offers Yes gets the caller's answer and a plain notice gets OK. The handler
        // lives until the function returns, so it covers the whole check.
        ScopedMessageBoxAnswer boxes([&](const MessageBoxRequest& r) {
            ok.Boxes.push_back(r.text);
            return r.buttons & mbYes ? answer : mrOk;
        });
        ok.Accepted = d.ValuesAccepted();
        return ok;
    }
};

TEST(WeightTexts, NormalizeWeightTextAndPromotionsInForce)
{
    // Weights come out with four decimals and a leading zero; extra digits are cut, not rounded,
    // so 1.23456 gives 1.2345. An empty text stays empty rather than becoming zero.
    const std::pair<const char*, const char*> weights[] = {
        {"", ""}, {"1", "1.0000"}, {".5", "0.5000"}, {"1.23456", "1.2345"}, {"0.45", "0.4500"}};
    for (const auto& [in, out] : weights)
        EXPECT_EQ(NormalizeWeightText(in), out) << in;

    // Each line has a fixed width: 100 characters of name, then 30 that hold the start and end
    // dates at offsets 109 and 119. The slicing below depends on those positions.
    const tSpecialPromotions& table = SpecialPromotions();
    ASSERT_EQ(table.Lines().size(), 3u);
    for (const std::string& line : table.Lines())
        EXPECT_EQ(line.size(), 130u);
    EXPECT_EQ(table.Lines()[0].substr(100, 30), "ME   2   2017/03/012017/08/31 ");
    const auto names = [&](const std::string& date) {
        std::string text;
        for (const std::string& line : table.ActiveLines(date))
            text += Trim(line.substr(0, 100)) + ";";
        return text;
    };
    // The first line's period ends on 2017/08/31, so its promotion is in force on August 15 and
    // gone on September 1.
    EXPECT_EQ(names("2017/08/15"), "Emerging & Advanced Technology Promotion;Mobile Shopping Promotion;");
    EXPECT_EQ(names("2017/09/01"), "Mobile Shopping Promotion;");
    // The list starts with "None" even when nothing is in force; each active line follows at its
    // full width, closed by a bar.
    EXPECT_EQ(table.ActivePromotions("2018/01/01"), "None | ");
    EXPECT_EQ(table.ActivePromotions("2017/09/01"), "None | " + table.Lines()[2] + "|");
}

TEST_F(WeightPromptsTest, PeriodicalOkChecksPercentagesAndWeights)
{
    TPdgWeights2c d;
    // The record supplies the list number for the title, and also the two flags and the reference
    // text that must come back in the result record.
    d.Prepare("     7 0.2500 0.0000 00.00 F T ref", "07/01/2026", false, false);
    EXPECT_EQ(d.gbWeights->title().toStdString(), "List 7   for: 07/01/2026");

    // A fraction is offered as a percentage; Yes takes it.
    TOk ok = PressOk(d, "0.45", "0.2", "");
    EXPECT_TRUE(ok.Accepted);
    ASSERT_EQ(ok.Boxes.size(), 1u);
    EXPECT_EQ(ok.Boxes[0], "Did you mean to enter a percentage value of 45?");
    EXPECT_EQ(d.ed_adprcnt->text().toStdString(), "45");
    // The percentage is filled with zeros to five characters, the weight has four decimals, and
    // the reference is padded to 40, so the fields keep their columns.
    EXPECT_EQ(d.ResultRecord(), "00045 0.2000 0.0000 0.0000 0.0000 F T " + PadCut("ref", 40));

    // A small percentage: No keeps the dialog open and says nothing more.
    ok = PressOk(d, "5", "0.2", "", mrNo);
    EXPECT_FALSE(ok.Accepted);
    EXPECT_EQ(ok.Boxes, std::vector<std::string> {"Did you really mean to enter a percentage value of 5?"});

    // Machinable flats: the note alone, and Yes accepts.
    SetKey("List.PostalSort.Periodical.Flats.Machinable", true);
    // The piece and its ride-along come to 1.3 lbs., over the machinable limit of 1.25, though the
    // piece alone at 1.2 is not. The single box shows that the note is not followed by a second
    // question.
    ok = PressOk(d, "45", "1.2", "0.1");
    EXPECT_TRUE(ok.Accepted);
    ASSERT_EQ(ok.Boxes.size(), 1u);
    EXPECT_EQ(ok.Boxes[0].rfind("The maximum weight for machinable periodical flats is 1.25 lbs.", 0), 0u);
    EXPECT_NE(ok.Boxes[0].find("Do you want to print your postage statement with these values anyway?"),
              std::string::npos);
    // Accepting also writes the weight back into its field with four decimals.
    EXPECT_EQ(d.ed_weight->text().toStdString(), "1.2000");

    // Every entry must be refused with exactly one box. The percentage is 45 wherever it is not
    // the point of the case, so no percentage question mixes in.
    const std::pair<std::vector<const char*>, const char*> errors[] = {
        {{"45", "0.0002", ""}, "The minimum weight Roriravidev allows for a periodical flat mail piece is 0.0003 (lbs.)"},
        {{"45", "0.2", "0.3"}, "The ride-along weight may not exceed the mail piece weight."},
        {{"", "0.2", ""}, "Advertising % must not be blank."},
        {{"45", "", ""}, "Weight must not be blank."},
        {{"45", "x", ""}, "Input must be numeric."},
    };
    for (const auto& [values, text] : errors) {
        ok = PressOk(d, values[0], values[1], values[2]);
        EXPECT_FALSE(ok.Accepted) << text;
        ASSERT_EQ(ok.Boxes.size(), 1u) << text;
        EXPECT_EQ(ok.Boxes[0], text);
    }
    // Over the maximum, the ride-along range is below zero too: both in one box.
    ok = PressOk(d, "45", "4.5", "");
    EXPECT_EQ(ok.Boxes, std::vector<std::string> {
                            "The maximum weight the USPS allows for a periodical flat mail piece is 4.4 (lbs.)\r\n\r\n"
                            "Ride along weight must be between 0.0 and -0.1 (lbs.) to stay within the allowed weight "
                            "range."});
    // The upper end of the range is what the piece leaves of the 4.4 limit: 4.4 - 4.2 = 0.2, which
    // a ride-along of 0.3 exceeds. In the case before it, 4.4 - 4.5 gave -0.1.
    ok = PressOk(d, "45", "4.2", "0.3");
    EXPECT_EQ(ok.Boxes, std::vector<std::string> {
                            "Ride along weight must be between 0.0 and 0.2 (lbs.) to stay within the allowed weight range."});
}

TEST_F(WeightPromptsTest, PeriodicalBaseWeightModeAndModalCancel)
{
    TPdgWeights2c d;
    // The last argument switches to the base weight wording and hides the percentage field, so an
    // empty percentage must pass the check further down.
    d.Prepare("     7 0.2500 0.0000 12.50 T T", "07/01/2026", true, true);
    EXPECT_EQ(d.gbWeights->title().toStdString(), "Base Weight for: 07/01/2026");
    EXPECT_EQ(d.Label3->text().toStdString(), "Base Weight (0.0000 lbs):");
    EXPECT_FALSE(d.ed_adprcnt->isVisibleTo(&d));
    EXPECT_EQ(d.ed_weight->text().toStdString(), StripLeadingZeros("0.2500"));
    // No percentage is asked for the base weight.
    EXPECT_TRUE(PressOk(d, "", "0.2", "").Accepted);

    std::string record = "     7 0.2500 0.0000 12.50 T T";
    // Queued with no delay, the click waits until Execute runs its event loop and then closes the
    // dialog from inside.
    QTimer::singleShot(0, &d, [&] { d.bbtn_Cancel->click(); });
    EXPECT_FALSE(d.Execute(record, "07/01/2026", false, false, false));
    // On cancel the caller's record is replaced by a marker, not left as it was; code that reads
    // the record has to compare with the marker or use the returned value.
    EXPECT_EQ(record, TPdgWeights2c::kCancelledRecord);
}

TEST_F(WeightPromptsTest, UnattendedRunsTakeTheListDefaults)
{
    // All five defaults differ from the built-in values, so the record shows that each one was
    // read from the configuration.
    SetKey("List.Reports.Form3541.Default.AdPercentage", std::string("12.50"));
    SetKey("List.Reports.Form3541.Default.PieceWeight", std::string("0.4500"));
    SetKey("List.Reports.Form3541.Default.RideAlongWeight", std::string("0.0100"));
    SetKey("List.Reports.Form3541.Default.UsesRepositionableNotes", true);
    SetKey("List.Reports.Form3541.Default.MeetsDeflectionStandards", false);
    std::string record;
    EXPECT_TRUE(Weights2c().Execute(record, "", true, false, false));
    // The order is percentage, weight, two zero weights, ride-along weight, repositionable notes
    // and deflection standards. The marketing record further down has its two flags the other way
    // round.
    EXPECT_EQ(record, "12.50 0.4500 0.0000 0.0000 0.0100 T F ");
    // A default of the wrong length: the built-in values.
    SetKey("List.Reports.Form3541.Default.PieceWeight", std::string("0.45"));
    EXPECT_TRUE(Weights2c().Execute(record, "", true, false, false));
    // One default of four characters where six are expected discards the whole set: the
    // percentage, the ride-along weight and both flags fall back too, not the weight alone.
    EXPECT_EQ(record, "45.45 0.2000 0.0000 0.0000 0.0000 F T ");

    SetKey("List.Reports.Form3602.Default.PieceWeight", std::string("0.3000"));
    SetKey("List.Reports.Form3602.Default.MeetsDeflectionStandards", false);
    SetKey("List.Reports.Form3602.Default.UsesRepositionableNotes", true);
    std::string promotion = "Mobile Shopping Promotion";
    // The promotion goes in as a bare name and comes back as the full table line, trimmed at the
    // ends.
    EXPECT_TRUE(Weights3c().Execute(record, "", true, true, true, "", false, promotion, "2017/09/01"));
    EXPECT_EQ(record, "0.3000 F T");
    EXPECT_EQ(promotion, Trim(SpecialPromotions().Lines()[2]));
    SetKey("List.Reports.Form3602.Default.PieceWeight", std::string("0.300"));
    // By this date no promotion is in force, so the line from the previous call must be emptied.
    // The weight, one digit short, brings back the built-in weight and flags.
    EXPECT_TRUE(Weights3c().Execute(record, "", true, true, true, "", false, promotion, "2018/01/01"));
    EXPECT_EQ(record, "0.2000 T F");
    EXPECT_EQ(promotion, "");
}

TEST_F(WeightPromptsTest, MarketingWeightLimitsAndRecord)
{
    TPdgWeights3c d;
    // Two promotions are in force on this date, and "None" makes three entries; the name passed in
    // is selected among them.
    d.FillPromotions("2017/08/15", "Mobile Shopping Promotion");
    ASSERT_EQ(d.CB_USPS_Promotions->count(), 3);
    EXPECT_EQ(d.CB_USPS_Promotions->currentText().toStdString(), "Mobile Shopping Promotion");
    d.Prepare("     3 0.1200 T F cust", "07/01/2026", true, true, "", true);
    EXPECT_EQ(d.gbWeight->title().toStdString(), "List          3   for: 07/01/2026");
    EXPECT_EQ(d.ed_weight->text().toStdString(), StripLeadingZeros("0.1200"));
    EXPECT_TRUE(d.mds_cb->isChecked());
    EXPECT_FALSE(d.RPN_cb->isChecked());

    // Both limits are excluded: 0.0003 and 1 are refused while 0.0004 passes. An empty expected
    // text means that the value is accepted and no box appears.
    const std::pair<const char*, const char*> weights[] = {
        {"1", "Weight must be greater than 0.0003 and less than one pound."},
        {"0.0003", "Weight must be greater than 0.0003 and less than one pound."},
        {"", "Weight must be not be blank."},
        {"abc", "Input must be numeric."},
        {"0.0004", ""}};
    for (const auto& [weight, text] : weights) {
        d.ed_weight->setText(weight);
        std::vector<std::string> boxes;
        ScopedMessageBoxAnswer answer([&](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return mrOk;
        });
        EXPECT_EQ(d.ValuesAccepted(), std::string(text).empty()) << weight;
        EXPECT_EQ(boxes, std::string(text).empty() ? std::vector<std::string> {} : std::vector<std::string> {text});
    }
    d.ed_weight->setText(".25");
    // The text is set without running the OK check, so the record holds it as typed, filled with
    // zeros in front to six characters.
    EXPECT_EQ(d.ResultRecord(), "000.25 T F " + PadCut("cust", 40));
    EXPECT_EQ(d.ChosenPromotion(), Trim(SpecialPromotions().Lines()[2]));

    // A fixed weight is shown and cannot be changed.
    d.Prepare("     3 0.1200 T F", "07/01/2026", false, false, " 0.35", false);
    EXPECT_FALSE(d.ed_weight->isEnabled());
    EXPECT_EQ(d.ed_weight->text().toStdString(), "0.35");
    EXPECT_FALSE(d.mds_cb->isVisibleTo(&d));
}

}  // namespace
