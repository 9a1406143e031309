// Statement rate files: the fixed columns of a rate line, the amounts, and
// the errors that name the file and the line.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

#include "base/VxException.h"
#include "statements/VxStatementRateFile.h"
#include "testsupport/VxTempFolder.h"

namespace {

// Shaped like a valid rate for A 1 so that reading it would show: with only this line in the file
// the rates of A 1 must stay 0.0000 and not become 9.0000.
const std::string Heading = "A   1    9.0000    9.0000  heading shaped like a rate line";

// Writes a text as a rate file in a temporary folder and loads it into Lines. Load lets errors
// through to the test, Error turns them into their message, and Rates shows what a line ended up
// with. Lines lives as long as the object, so each case starts with a new one.
struct RateFile {
    VxTempFolder Folder;
    // Built from Folder, which therefore has to be declared before it.
    std::string Path = Folder.Path() + "/ps-3602R-0712026-B.txt";
    TVxStatementLineTable Lines;

    void Load(const std::string& text, std::string_view letters = "ABCDEFG", bool lenient = false) {
        // The unnamed stream closes at the end of this statement, so the text is on disk when
        // LoadRateFile opens it. Binary mode keeps carriage returns and NUL bytes as the case
        // wrote them.
        std::ofstream(Path, std::ios::binary) << text;
        LoadRateFile(Path, letters, lenient, Lines);
    }
    std::string Error(const std::string& text, std::string_view letters = "ABCDEFG", bool lenient = false) {
        try {
            Load(text, letters, lenient);
        } catch (const EVxException& e) {
            return e.what();
        }
        // Matches none of the expected messages, so a file that loads when it should not makes the
        // comparison fail.
        return "no error";
    }
    std::string Rates(char letter, int line) const {
        const auto& v = Lines.At(letter, line).Values;
        return v[0].ToFixed(4) + " " + v[1].ToFixed(4);
    }
};

}  // namespace

TEST(StatementRateFile, ColumnsKeysAndAmounts) {
    struct Case {
        const char* what;
        std::string text;
        char letter;
        int line;
        const char* rates;
    };
    // The letter stands in column 1 or 2, the number ends in column 5 and the amounts end in
    // columns 15 and 25. A lone carriage return also ends a line, and a last line without a line
    // end is accepted when it is full length. Halves go to the even digit: 0.20105 becomes 0.2010,
    // but 0.20115 becomes 0.2012.
    const Case cases[] = {
        {"letter in column 1, number in column 5", Heading + "\nA   1    0.2010    0.1500\n", 'A', 1, "0.2010 0.1500"},
        {"a blank before the letter", Heading + "\n A  1    0.2010    0.1500\n", 'A', 1, "0.2010 0.1500"},
        {"the second line of C5 wins", Heading + "\r\nC   5    0.1000    0.0000\r\nC   5    0.2000    0.0000\r\n", 'C', 5,
         "0.2000 0.0000"},
        {"the heading is never read", Heading + "\n", 'A', 1, "0.0000 0.0000"},
        {"more than four decimals are rounded", Heading + "\rB   3  0.201049  0.201051", 'B', 3, "0.2010 0.2011"},
        {"a half goes to the even place", Heading + "\nB   3   0.20105   0.20115", 'B', 3, "0.2010 0.2012"},
        {"text beyond column 25 is ignored", Heading + "\nG  20    1.0000    2.0000xyz 3.0", 'G', 20, "1.0000 2.0000"},
        {"a letter not taken is passed over", Heading + "\nP   1   40.0000   63.0000\na   1    1.0000    1.0000\n", 'A', 1,
         "0.0000 0.0000"},
        {"an all-ASCII file saved with the mark of UTF-8", "\xEF\xBB\xBF" + Heading + "\r\nA   1    0.2010    0.1500\r\n", 'A',
         1, "0.2010 0.1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RateFile file;
        file.Load(c.text);
        EXPECT_EQ(file.Rates(c.letter, c.line), c.rates);
    }
}

TEST(StatementRateFile, ACommaDecimalLocaleChangesNothing) {
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Where neither name is installed, setlocale returns null and changes nothing. The test then
    // still runs, and a failure message says which of the two situations it was.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE");
    RateFile file;
    file.Load(Heading + "\nC  12    0.0312    1.0312\n");
    // Restored before the amounts are formatted, so only the reading of the file happens under the
    // comma locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(file.Rates('C', 12), "0.0312 1.0312") << (german ? "under de_DE" : "no de_DE locale here");
    EXPECT_EQ(RateFile().Error(Heading + "\nC  12    0,0312    1.0312\n").find("'0,0312' is not a valid floating point value"),
              0u);
}

TEST(StatementRateFile, ErrorsNameTheFileAndTheLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
        bool lenient = false;
    };
    const Case cases[] = {
        {"an amount that is no number", Heading + "\nA   1      abc    0.0000\n", "'abc' is not a valid floating point value"},
        {"a missing second amount", Heading + "\nA   1    0.1000\n", "'' is not a valid floating point value"},
        {"a last line cut short", Heading + "\nA   1    0.1000    0.00",
         "the last line has no line end and 23 of 25 columns: the file was cut short"},
        {"a stray byte before the heading", "\x01" + Heading + "\nA   1    0.1000    0.0000\n",
         "a stray byte (0x01) stands before the first record"},
        {"a NUL byte", Heading + "\nA   1    0.1000    0.0" + std::string(1, '\0') + "00\n", "a NUL byte in column 23"},
        {"a line number that is no integer", Heading + "\nA  1x    0.1000    0.0000\n", "'1x' is not a valid integer value"},
        {"a line number beyond its part", Heading + "\nC  71    0.1000    0.0000\n", "Line number 71 lies outside part C"},
        {"line number 0", Heading + "\nA   0    0.1000    0.0000\n", "Line number 0 lies outside part A"},
        {"a digitless number read leniently is 0", Heading + "\nA   x    0.1000    0.0000\n", "Line number 0 lies outside part A",
         true},
        {"a blank line in the middle", Heading + "\nA   1    0.1000    0.0000\n\nA   2    0.1000    0.0000\n",
         "The line has no part letter"},
        {"a letter not taken still needs valid amounts", Heading + "\nP   1      4o    0.0000\n",
         "'4o' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RateFile file;
        const std::string error = file.Error(c.text, "ABCDEFG", c.lenient);
        // Position 0 means that the error begins with the expected text; the next check looks for
        // the file and line named after it.
        EXPECT_EQ(error.find(c.message), 0u) << error;
        EXPECT_NE(error.find("(file \"" + file.Path + "\", line "), std::string::npos) << error;
    }
}

// A price is read through Rate: a line the file gives, or a refusal that
// names the line and the file (never a zero price).
TEST(StatementRateFile, APriceOfALineTheFileLacksIsRefused) {
    RateFile file;
    file.Load(Heading + "\nC  12    0.0312    1.0312\n");
    // Index 1 is the second amount. Raw values carry four decimals, so 1.0312 is 10312.
    EXPECT_EQ(file.Lines.Rate('C', 12, 1), Currency::FromRaw(10312));
    try {
        file.Lines.Rate('C', 13, 0);
        ADD_FAILURE() << "priced";
    } catch (const EVxException& e) {
        EXPECT_EQ(std::string(e.what()), "The rate file gives no line C 13, which the statement prices: the file may have "
                                         "been cut short (file \"" + file.Path + "\")");
    }
}

TEST(StatementRateFile, AMissingFileIsNamedInFull) {
    TVxStatementLineTable lines;
    // The folder does not exist either, so opening must fail. The message repeats the whole path
    // and ends with the system's own reason.
    const std::string path = "/nonexistent/forms/ps-3602N-0712026-B.txt";
    try {
        LoadRateFile(path, "ABCDEFG", false, lines);
        FAIL() << "no error";
    } catch (const EVxException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". No such file or directory");
    }
}
