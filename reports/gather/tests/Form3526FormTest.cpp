// The PS Form 3526 document on its facsimile form (USPS_3526a): every datum
// is a field of the form, and the stamped form shows the statement's texts,
// its marks and the circulation sums of line 15.
#include "reports/gather/forms/Form3526Document.h"
#include "reports/gather/tests/GatherTestList.h"
#include "session/tests/SessionConfigSupport.h"
#include "testsupport/VxTempFolder.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <set>

namespace {

using gathertest::GatherListTest;

// Runs the command through the shell and returns what it wrote to its standard output. The exit
// status is dropped and a failed popen gives an empty string, so callers judge success by the text
// alone.
std::string Command(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class Form3526Form : public GatherListTest {
protected:
    // The base opens the test on the shared list first; config_ must exist before the list is
    // bound. TearDown goes the opposite way, so the list is unbound while config_ is still there.
    void SetUp() override
    {
        GatherListTest::SetUp();
        config_ = std::make_unique<sessiontest::TestConfig>();
        list_->BindListConfig();
    }
    void TearDown() override
    {
        list_->UnbindListConfig();
        config_.reset();
        GatherListTest::TearDown();
    }
    void SetKey(const std::string& key, const TVxVariant& value) { config_->Service().SetConfigValue(key, value); }

    // The document stamped on its form as the form print job does it: the
    // data lines with each "~~~~" a line break; the PDF's text.
    std::string Stamped(const TVxLines& lines)
    {
        std::string data;
        // Each line is copied, since the loop below alters it. Lines that are empty or don't start
        // with '<' never reach the data file.
        for (std::string line : lines) {
            if (line.empty() || line[0] != '<')
                continue;
            // The search restarts at the front after each replacement and ends because "\r\n"
            // holds no tilde: "a~~~~~~~~b" becomes a and b with two line breaks between them.
            for (std::size_t at; (at = line.find("~~~~")) != std::string::npos;)
                line.replace(at, 4, "\r\n");
            data += line + "\n";
        }
        // The unnamed stream closes at the end of this statement, so the data is on disk before
        // print-job reads it. Binary mode keeps the "\r\n" pairs as written.
        std::ofstream(folder_.File("formdata1.txt"), std::ios::binary) << data;
        const std::string pdf = folder_.File("3526.pdf");
        // 2>&1 puts the tool's error output into status, which the expectation below then shows.
        // That check is an EXPECT because ASSERT macros can't be used in a function that returns a
        // value.
        const std::string status = Command(std::string(VX_PROGRAM_DIR) + "/print-job --output 'file:" + pdf +
                                           "' --fonts '" + VX_PROGRAM_DIR + "/fonts' --stamp '" + VX_PROGRAM_DIR +
                                           "/forms/USPS_3526a.zcf' --data '" + folder_.File("formdata1.txt") +
                                           "' --font Courier:8.75 2>&1");
        EXPECT_EQ(status.substr(0, 8), "SUCCESS.") << status;
        return Command("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    }

    std::unique_ptr<sessiontest::TestConfig> config_;
    // Hides the base's static folder_, which holds the list file for the whole suite. This one
    // belongs to a single test, so formdata1.txt and 3526.pdf of two tests never meet.
    VxTempFolder folder_;
};

// Compares names one way only: a datum without a field fails, while a field that gets no datum
// passes.
TEST_F(Form3526Form, EveryDatumIsAFieldOfTheForm)
{
    SetKey("List.PostalSort.Periodical.FormType", 3);  // the tax status boxes too
    std::set<std::string> datums;
    const std::regex datum("^<datum name=\"([^\"]+)\">");
    for (const std::string& line : Form3526DocumentLines())
        if (std::smatch m; std::regex_search(line, m, datum))
            datums.insert(m[1]);
    // Without this floor an empty document would pass, as the last loop would have nothing to
    // check.
    ASSERT_GT(datums.size(), 40u);
    std::set<std::string> fields;
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/statements/forms/USPS_3526a/layout.xml");
    // At most one name is taken from a line of the layout, the first. If the layout can't be
    // opened, fields stays empty and every datum is reported.
    const std::regex field("<field name=\"([^\"]+)\"");
    for (std::string line; std::getline(in, line);)
        if (std::smatch m; std::regex_search(line, m, field))
            fields.insert(m[1]);
    for (const std::string& name : datums)
        EXPECT_TRUE(fields.count(name)) << name;
}

TEST_F(Form3526Form, TheStampedFormShowsTextsMarksAndLineFifteenSums)
{
    SetKey("List.Publication.Name", std::string("The Weekly Shopper"));
    SetKey("List.Publication.Headquarters.Name", std::string("Head Office"));
    SetKey("List.Publication.Headquarters.Address.Line1", std::string("1 Main St"));
    SetKey("List.Publication.Headquarters.Address.City", std::string("Springfield"));
    SetKey("List.Publication.Headquarters.Address.State", std::string("IL"));
    SetKey("List.Publication.Headquarters.Address.ZIP", std::string("62701"));
    SetKey("List.Publication.BondHolder.None", true);
    SetKey("List.Publication.Form3526Totals.RequesterPaper", false);
    const std::pair<const char*, int> totals[] = {{"LineACol1", 1200}, {"LineB1Col1", 700}, {"LineB2Col1", 200},
                                                  {"LineB3Col1", 50},  {"LineB4Col1", 50},  {"LineD1Col1", 100},
                                                  {"LineGCol1", 100}};
    for (const auto& [key, value] : totals)
        SetKey(std::string("List.Publication.Form3526Totals.") + key, value);
    const std::string text = Stamped(Form3526DocumentLines());
    ASSERT_NE(text.find("PS Form 3526"), std::string::npos) << text;
    EXPECT_NE(text.find("The Weekly Shopper"), std::string::npos) << text;
    // The headquarters' address on three lines of its box.
    const std::size_t name = text.find("Head Office"), street = text.find("1 Main St"),
                      city = text.find("Springfield IL 62701");
    ASSERT_NE(city, std::string::npos) << text;
    // A missing name or street fails here as well: npos is the largest value, so it can't be less
    // than the position that follows it.
    EXPECT_LT(name, street);
    EXPECT_LT(street, city);
    // The next line break after each text is the same one when both stand on one line, so
    // differing positions prove a break between them.
    EXPECT_NE(text.find('\n', name), text.find('\n', street));
    // 15c = 700 + 200 + 50 + 50, 15f = 15c + 15e (100), 15h = 15f + 15g (100), 15i = 1000 / 1100.
    for (const char* sum : {"1000", "1100", "1200", "90.91"})
        EXPECT_NE(text.find(sum), std::string::npos) << sum << "\n" << text;
    // The paid kind and "None" for the bondholders are marked.
    std::size_t marks = 0;
    // Counts an X followed by four blanks that starts the text or a line, or follows a blank. The
    // X of "BOX    " is left out because an O precedes it. Testing at == 0 first keeps text[at -
    // 1] within the string.
    for (std::size_t at = 0; (at = text.find("X    ", at)) != std::string::npos; ++at)
        marks += at == 0 || text[at - 1] == '\n' || text[at - 1] == ' ' ? 1 : 0;
    EXPECT_GE(marks, 2u) << text;
}

}  // namespace
