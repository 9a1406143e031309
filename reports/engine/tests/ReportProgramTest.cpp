// Report programs run over memory fields and answers: preparation, the
// operands and conditions, the conversions, the block structure, the print
// variants and the limits.
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportOperands.h"
#include "reports/engine/state/TvxPrintChoices.h"
#include "reports/engine/tests/ReportRunFixture.h"

#include "base/VxException.h"
#include "platform/ui/MessageBox.h"

namespace {

using reporttest::Field;
using reporttest::ReportRunFixture;
using reporttest::Sections;

using ReportProgramTest = ReportRunFixture;

TEST_F(ReportProgramTest, PreparationSharesLiteralsKeepsTheLastLabelAndMarksFiles)
{
    Load(Sections({}, "", {"Move {Same} To Rmf3 1.", "Move {Same} To Rmf3 2.", "[Top] Get Address.", "[Top] Halt."}));
    const TReportExecute& x = ReportExecute;
    EXPECT_EQ(x.StringLiteralCount, 1);
    EXPECT_EQ(StringLiteral(1), "Same");
    EXPECT_EQ(TokenAt(2), SymbolCode(kKindVariable, 1));
    EXPECT_EQ(TokenAt(8), SymbolCode(kKindVariable, 1));
    // Tokens: Move lit To Rmf3 1 . Move lit To Rmf3 1 . [Top] Get Address . [Top] Halt .
    EXPECT_EQ(x.LabelNameCount, 1);
    EXPECT_EQ(x.LabelTable[1], 17);
    EXPECT_EQ(TokenAt(17), SymbolCode(kKindLabel, 1));
    EXPECT_EQ(x.FilesUsed[6], 'x');
    EXPECT_EQ(x.FilesUsed.find('x'), 6u);
    EXPECT_EQ(TokenAt(20), kCodeEndReport);

    // A second report starts its own tables.
    Load(Sections({}, "", {"[Other] Move {New} To Rmf3 1."}));
    EXPECT_EQ(ReportExecute.StringLiteralCount, 1);
    EXPECT_EQ(StringLiteral(1), "New");
    EXPECT_EQ(ReportExecute.LabelNameCount, 1);
}

TEST_F(ReportProgramTest, SelectListsKeepIndicesInPlaceOfTheirTexts)
{
    using namespace ReportImageOffsets;
    const std::string select = "<Select><Item Field1=\"Af5\" Condition=\"=\" Field2=\"{Smith}\" Continuation=\"And\"/></Select>";
    CompileReportDefinition(folder_.Write("qprprt.xml", reporttest::DefinitionXml({{"AlphaReportID", "3A"}},
                                                                                   select + Sections({"First"}, "", {"Print 1."}))),
                            ReportImage);
    const TSymbolCode af5 = FindReportSymbolCode("Af5"), equal = FindReportSymbolCode("="),
                      andCode = FindReportSymbolCode("And");
    WriteCode(ReportImage, UserSelect, af5);
    WriteCode(ReportImage, UserSelect + 2, equal);
    WriteCode(ReportImage, UserSelect + 4, kCodeBrace);
    const std::size_t after = WriteShortText(ReportImage, UserSelect + 6, "{Jones}", 40);
    WriteCode(ReportImage, after, andCode);
    const std::uint8_t beyond = ReportImage[UserSelect + UserSelectSize];
    PrepareReportProgram(ReportExecute, false);

    const std::uint16_t expected[] = {af5, equal, SymbolCode(kKindVariable, 1), andCode, 0};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(ReadCode(ReportImage, UserSelect + 2 * i), expected[i]) << i;
    EXPECT_EQ(ReportImage[UserSelect + UserSelectSize], beyond);
    const std::uint16_t second[] = {af5, equal, SymbolCode(kKindVariable, 2), andCode, SymbolCode(kKindSection, 4)};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(ReadCode(ReportImage, TokenStream + 2 * i), second[i]) << i;
    EXPECT_EQ(StringLiteral(1), "Jones");
    EXPECT_EQ(StringLiteral(2), "Smith");
    EXPECT_EQ(Run(), std::vector<std::string>({Line("First")}));
}

TEST_F(ReportProgramTest, SubscriptZeroAddressesTheFirstElement)
{
    ASSERT_TRUE(SelectReportArea(64));
    EXPECT_EQ(FieldAddress(20, 0), FieldAddress(20, 1));
    EXPECT_EQ(FieldAddress(20, 2), FieldAddress(20, 1) + 2);
    EXPECT_THROW(FieldAddress(20, 101), EReportRunLimit);
}

struct ConditionCase {
    const char* Setup;
    const char* Condition;
    bool Expected;
};

TEST_F(ReportProgramTest, ConditionsByTypePair)
{
    const ConditionCase cases[] = {
        {"Move {1} To Rmf4 1. Move {3} To Rmf4 2.", "Rmf4 1 = {1} And Not Rmf4 2 = {2}", true},
        {"Move {1} To Rmf4 1. Move {2} To Rmf4 2.", "Rmf4 1 = {1} And Not Rmf4 2 = {2}", false},
        {"Move {5} To Rmf4 1.", "Rmf4 1 In {1,3-6,9}", true},
        {"Move {2} To Rmf4 1.", "Rmf4 1 In {1,3-6,9}", false},
        {"Move {6} To Rmf4 1.", "Rmf4 1 In {1,|3-6}", true},
        {"Move {5} To Rmf3 2.", "Rmf3 2 In {1,3-6,9}", false},
        {"Move {1} To Rmf4 1.", "Rmf4 1 ~ {1}", false},
        {"Move {ABCDEF} To Rmf3 2.", "Rmf3 2 = {ABC*}", true},
        {"Move {ABXDEF} To Rmf3 2.", "Rmf3 2 = {ABC*}", false},
        {"Move {ABCDEF} To Rmf3 2.", "Rmf3 2 = {*CD}", true},
        {"Move {ABCDEF} To Rmf3 2.", "Rmf3 2 < {ABD}", true},
        {"Move {x} To Rmf3 2.", "Rmf3 2", true},
        {"Move {} To Rmf3 2.", "Rmf3 2", false},
        {"Move {12} To Rmf3 2. Move {12} To Rmf4 1.", "Rmf3 2 = Rmf4 1", true},
        {"Move {7} To Rmf4 1.", "Rmf4 1 >= {8} Or Rmf4 1 = {7}", true},
        {"Move {2.5} To Rmf2 1.", "Rmf2 1 > {2.4}", true},
        {"Move {a|b} To Rmf3 2.", "Rmf3 2 = {a|b}", true},
    };
    for (const ConditionCase& c : cases) {
        RunProgram({}, "", {c.Setup, std::string("If ") + c.Condition + " Then Move {T} To Rmf3 1.",
                            "Else Move {F} To Rmf3 1. End."});
        EXPECT_EQ(Rmf3(1), c.Expected ? "T" : "F") << c.Setup << " " << c.Condition;
    }
}

TEST_F(ReportProgramTest, BooleanAgainstTextUpperCasesTheText)
{
    ASSERT_TRUE(SelectReportArea(kMemoryControlBlock));
    RunProgram({}, "", {"Move {true} To Rmf3 1. Move {true} To Rmf87.", "If Rmf87 = Rmf3 1 Then Move {T} To Rmf3 2. End."});
    EXPECT_EQ(Rmf3(1), "TRUE");
    EXPECT_EQ(Rmf3(2), "T");
}

TEST_F(ReportProgramTest, ArithmeticAndConversions)
{
    RunProgram({}, "", {"Move {2.5} To Rmf2 1. Round Rmf2 1 {0}.", "Move {3.5} To Rmf2 2. Round Rmf2 2 {0}.",
                        "Move {2.346} To Rmf2 3. Round Rmf2 3 {2}.", "Move {} To Rmf4 1.", "Move {7} To Rmf4 2.",
                        "Divide Rmf4 1 Into Rmf4 2.", "Move {32767} To Rmf4 3. Increment Rmf4 3.",
                        "Move {10} To Rmf4 4. Add {5} To Rmf4 4. Subtract Rmf4 4 From Rmf4 4.",
                        "Move {9} To Rmf4 5. Multiply Rmf4 5 By Rmf4 5. Move Rmf4 5 To Rmf3 1.",
                        "Move {ABCDE} To Rmf3 2. Round Rmf3 2 {2} {2}.", "Move {ABCDE} To Rmf3 3. Round Rmf3 3 {1} {5}.",
                        "Move {ABCDE} To Rmf3 4. Round Rmf3 4 {1} {7}.", "Move {AB} {CD} {EF} To Rmf3 5.",
                        "Movel {3} {ABCDE} To Rmf3 6.", "Movel {4} {AB} To Rmf3 7.", "Move {-2.5} To Rmf2 4.",
                        "Move Rmf2 4 To Rmf4 6.", "Move {A&B} To Rmf3 8. Encode Rmf3 8.",
                        "Move {1037709} To Rmf5 1. Dow Rmf5 1 Rmf3 9. Move Rmf5 1 To Rmf3 10."});
    EXPECT_DOUBLE_EQ(Rmf2(1), 2.0);
    EXPECT_DOUBLE_EQ(Rmf2(2), 3.0);
    EXPECT_DOUBLE_EQ(Rmf2(3), 2.35);
    EXPECT_EQ(Rmf4(1), 0);
    EXPECT_EQ(Rmf4(2), 0);  // divided by zero
    EXPECT_EQ(Rmf4(3), -32768);
    EXPECT_EQ(Rmf4(4), 0);
    EXPECT_EQ(Rmf3(1), "81");
    EXPECT_EQ(Rmf3(2), "BC");
    EXPECT_EQ(Rmf3(3), "ABCDE");
    EXPECT_EQ(Rmf3(4), "  ABCDE");
    EXPECT_EQ(Rmf3(5), "ABCDEF");
    EXPECT_EQ(Rmf3(6), "ABC");
    EXPECT_EQ(Rmf3(7), "AB  ");
    EXPECT_EQ(Rmf4(6), -2);  // half to even
    EXPECT_EQ(Rmf3(8), "A&amp;B");
    EXPECT_EQ(Rmf3(9), "Sunday");  // 13 December 2026
    EXPECT_EQ(Rmf3(10), "12-13-2026");
}

TEST_F(ReportProgramTest, TextResultsStopAtTheTargetsCapacity)
{
    const std::string long45(45, 'x');
    RunProgram({}, "", {"Move {" + long45.substr(0, 38) + "} {" + long45.substr(0, 38) + "} To Rmf3 1."});
    EXPECT_EQ(Rmf3(1).size(), 40u);
    EXPECT_EQ(Rmf3(2), "");
}

// The text symbol of a file, reachable by its name, that lies at the
// narrow one's place and is wider; nullptr when there is none.
const ReportSymbol* WiderAtSamePlace(const ReportSymbol& narrow, const FieldDescriptor& field)
{
    for (int position = 1; position <= kReportSymbolCount; ++position) {
        const ReportSymbol& wide = ReportSymbolAt(position);
        const FieldDescriptor* wideField = ReportFieldEntry(wide.Kind, wide.Number);
        if (wide.Kind == narrow.Kind && wideField && wideField->Type == rftText && !wideField->Parent &&
            wideField->Offset == field.Offset && wideField->Width > field.Width &&
            NormaliseSymbolName(wide.Name) == wide.Name)
            return &wide;
    }
    return nullptr;
}

// Text symbols hold what their dictionary entries give, as a condition, a
// move and a print line read them: their own width, also where a field
// shares the place of a wider one (the 5-digit ZIPs on the ZIPs).
TEST_F(ReportProgramTest, TextSymbolsReadTheirOwnWidth)
{
    const struct {
        const char* Symbol;
        int Width;
    } given[] = {{"Af3", 30},  {"Af9", 10},  {"Af53", 5},  {"Af54", 5},
                 {"Af60", 30}, {"Af61", 30}, {"Cf12", 10}, {"Cf17", 5}};
    for (const auto& g : given) {
        const TSymbolCode code = FindReportSymbolCode(g.Symbol);
        const FieldDescriptor* field = ReportFieldEntry(SymbolKind(code), SymbolNumber(code));
        ASSERT_NE(field, nullptr) << g.Symbol;
        EXPECT_EQ(field->Type, rftText) << g.Symbol;
        EXPECT_EQ(field->Width, g.Width) << g.Symbol;
    }
    std::vector<std::string> checked;
    for (int position = 1; position <= kReportSymbolCount; ++position) {
        const ReportSymbol& narrow = ReportSymbolAt(position);
        const FieldDescriptor* field = ReportFieldEntry(narrow.Kind, narrow.Number);
        if (narrow.Kind < 1 || narrow.Kind > 50 || !field || field->Type != rftText || field->Parent ||
            NormaliseSymbolName(narrow.Name) != narrow.Name)
            continue;
        const ReportSymbol* wide = WiderAtSamePlace(narrow, *field);
        if (!wide)
            continue;
        const int wideWidth = ReportFieldEntry(wide->Kind, wide->Number)->Width;
        std::string full = "22864-1234";
        while (static_cast<int>(full.size()) < wideWidth)
            full += static_cast<char>('a' + full.size() % 26);
        full.resize(static_cast<std::size_t>(wideWidth));
        const std::string own = full.substr(0, static_cast<std::size_t>(field->Width));
        const std::string name = narrow.Name;
        const auto printed =
            RunProgram({std::string(static_cast<std::size_t>(wideWidth) + 2, ' ')},
                       Field(1, 1, name, "", wideWidth),
                       {"Move {" + full + "} To " + wide->Name + ".", "Move " + name + " To Rmf3 1.",
                        "If " + name + " = {" + own + "} Then Move {T} To Rmf3 2. Else Move {F} To Rmf3 2. End.",
                        "Print 1."});
        EXPECT_EQ(Rmf3(1), own) << name;
        EXPECT_EQ(Rmf3(2), "T") << name;
        ASSERT_EQ(printed.size(), 1u) << name;
        EXPECT_EQ(printed[0], Line(own + std::string(printed[0].size() - Line(own).size(), ' '))) << name;
        checked.push_back(name);
    }
    EXPECT_EQ(checked, (std::vector<std::string> {"Axfp19", "Axfp20", "Af53", "Af54", "Cf17"}));
}

TEST_F(ReportProgramTest, AStrictReadingFailsNamingTheValue)
{
    Load(Sections({}, "", {"Move {12x} To Rmf4 1."}));
    try {
        Run();
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("12x"), std::string::npos) << e.what();
    }
}

TEST_F(ReportProgramTest, BlocksSkipNestedBlocksAsWholes)
{
    RunProgram({}, "", {"If {} Then", "  If {x} Then Move {bad} To Rmf3 1. Else Move {bad} To Rmf3 2. End.",
                        "  While {x} Do Move {bad} To Rmf3 3. End.", "Else Move {else} To Rmf3 4.", "End.",
                        "Move {after} To Rmf3 5.", "If {x} Then Move {then} To Rmf3 6. Else Move {bad} To Rmf3 7. End.",
                        "Move {0} To Rmf4 1. Repeat Increment Rmf4 1. Until Rmf4 1 = {4}."});
    EXPECT_EQ(Rmf3(1) + Rmf3(2) + Rmf3(3) + Rmf3(7), "");
    EXPECT_EQ(Rmf3(4), "else");
    EXPECT_EQ(Rmf3(5), "after");
    EXPECT_EQ(Rmf3(6), "then");
    EXPECT_EQ(Rmf4(1), 4);
}

TEST_F(ReportProgramTest, HaltEndsSubroutinesAndLoops)
{
    const auto printed = RunProgram({"Main", "Sub"}, "",
                                    {"Link [Sub].", "Print 1.", "Halt.", "[Sub] Print 2. Halt. Return."});
    EXPECT_EQ(printed, std::vector<std::string>({Line("Sub")}));

    RunProgram({}, "", {"Move {0} To Rmf4 1.", "While Rmf4 1 < {10} Do Increment Rmf4 1.",
                        "If Rmf4 1 = {3} Then Halt. End. End.", "Move {not reached} To Rmf3 1."});
    EXPECT_EQ(Rmf4(1), 3);
    EXPECT_EQ(Rmf3(1), "");

    RunProgram({}, "", {"Move {0} To Rmf4 1.", "Repeat Increment Rmf4 1. If Rmf4 1 = {2} Then Halt. End.",
                        "Until Rmf4 1 = {9}."});
    EXPECT_EQ(Rmf4(1), 2);
}

TEST_F(ReportProgramTest, LimitsEndTheRunNamingTheReport)
{
    std::vector<std::string> many;
    for (int i = 0; i < 256; ++i)
        many.push_back("Move {v" + std::to_string(i) + "} To Rmf3 1.");
    std::vector<std::string> nested(501, "While {x} Do");
    nested.push_back("Halt.");
    nested.insert(nested.end(), 501, "End.");
    const std::vector<std::vector<std::string>> programs = {
        many, {"Move {1} To Rmf4 101."}, {"Print 151."}, nested};
    const char* const limits[] = {"255 string literals", "outside 1 to 100", "outside 1 to 150", "500 nested While"};
    for (std::size_t i = 0; i < programs.size(); ++i) {
        try {
            RunProgram({"x"}, "", programs[i]);
            ADD_FAILURE() << "no limit for " << limits[i];
        } catch (const EReportRunLimit& e) {
            EXPECT_NE(std::string(e.what()).find("Report 3A"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(limits[i]), std::string::npos) << e.what();
        }
    }
}

TEST_F(ReportProgramTest, CommaDelimitedPrintVariants)
{
    const std::string fields = Field(1, 1, "Rmf3", "1", 5) + Field(1, 8, "Rmf3", "2", 5);
    const std::vector<std::string> setup = {"Move {ab} To Rmf3 1. Move {cd} To Rmf3 2."};
    auto run = [&](const std::string& command) {
        std::vector<std::string> logic = setup;
        logic.push_back(command + " 1.");
        logic.push_back("Print 2.");
        return RunProgram({"              ", "end"}, fields, logic);
    };
    EXPECT_EQ(run("Printcdl"), std::vector<std::string>({Line("\"ab\",\"cd\""), Line("end")}));
    EXPECT_EQ(run("Printcd"), std::vector<std::string>({Line("\"ab\",\"cd\",end")}));
    EXPECT_EQ(run("Printcdll"), std::vector<std::string>({Line("\"ab     cd     \",end")}));
    EXPECT_EQ(run("Printmn"), run("Print"));
}

TEST_F(ReportProgramTest, LargeLettersCountSevenLines)
{
    const auto printed = RunProgram({"AB"}, "", {"Printll 1."});
    ASSERT_EQ(printed.size(), 7u);
    EXPECT_EQ(printed[0], Line(" XXX   XXXX   "));
    EXPECT_EQ(printed[3], Line("XXXXX  XXXX   "));
    EXPECT_EQ(ReadInt16(ControlField(ReportControlBlock::LineNumber)), 8);
}

TEST_F(ReportProgramTest, APageOfSixtyLinesStartsTheNextPage)
{
    Load(Sections({"x", "a&#13;&#10;b"}, "", {"Move {0} To Rmf4 1.", "Print 2.",
                                        "While Rmf4 1 < {59} Do Increment Rmf4 1. Print 1. End."}),
         {{"LinesPerPage", "60"}, {"BottomLine", "58"}});
    // The line holding CR LF is counted but not written.
    const auto printed = Run();
    EXPECT_EQ(printed.size(), 59u);
    EXPECT_EQ(ReadInt16(ControlField(ReportControlBlock::LineNumber)), 1);
    EXPECT_EQ(ReadInt16(ControlField(ReportControlBlock::PageNumber)), 2);
    EXPECT_EQ(ControlField(ReportControlBlock::PageFull)[0], 0);
}

TEST_F(ReportProgramTest, AFieldOfAFileWithoutAreaShowsItsBoxUnlessQuiet)
{
    std::vector<std::string> shown;
    vxui::ScopedMessageBoxAnswer answer([&](const vxui::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return static_cast<int>(vxui::mrOk);
    });
    RunProgram({}, "", {"Move {kept} To Rmf3 1.", "Move Pf1 To Rmf3 2.", "Reset."});
    EXPECT_TRUE(shown.empty());
    ReportExecute = TReportExecute();
    RunProgram({}, "", {"Move {kept} To Rmf3 1.", "Move Pf1 To Rmf3 2.", "Reset."});
    EXPECT_EQ(shown, std::vector<std::string>({"Looking for a undefined file. Let Vextorial know.",
                                                "a reset was tried. Not available in windows."}));
    // The fetch went on with the area selected before (the text array).
    EXPECT_EQ(Rmf3(2), "kept");
}

TEST_F(ReportProgramTest, CancelRequestEndsTheProgram)
{
    Load(Sections({"x"}, "", {"Move {0} To Rmf4 1.", "While Rmf4 1 < {50} Do Increment Rmf4 1. Print 1. End."}));
    TReportExecute& x = ReportExecute;
    x.Quiet = false;
    int asked = 0;
    vxui::ScopedMessageBoxAnswer answer([&](const vxui::MessageBoxRequest& request) {
        ++asked;
        EXPECT_EQ(request.text, "Cancel printing all reports?");
        return static_cast<int>(vxui::mrYes);
    });
    x.PrintJobLines = {PrintJobStartLine()};
    BeginTextReportRun(x);
    RequestReportCancel();
    RunReportProgram(x);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(x.Cancelled);
    EXPECT_FALSE(x.CancelRequest);
    EXPECT_EQ(Rmf4(1), 0);
}

}  // namespace
