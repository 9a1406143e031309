#include "platform/ui/QtText.h"

#include <gtest/gtest.h>

using namespace vxui;

TEST(QtText, Windows1252RoundTripsThroughQt)
{
    const std::string text = "Caf\xE9 \x80 5 \x93quoted\x94 \x96 dash";
    const QString shown = ToQt(text);
    EXPECT_EQ(QString::fromUtf8("Café € 5 “quoted” – dash"), shown);
    EXPECT_EQ(text, FromQt(shown));
}

TEST(QtText, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ("a?b", FromQt(QString::fromUtf8("a→b")));
}

// A letter typed or pasted decomposed is the letter it composes to: "Jose"
// and a combining acute is "José", not "Jose?"; a mark that composes with
// nothing Windows-1252 has stays a character it lacks.
TEST(QtText, DecomposedLettersAreComposedFirst)
{
    EXPECT_EQ("Jos\xE9", FromQt(QString::fromUtf8("Jose\u0301")));
    EXPECT_EQ("Zo\xEB M\xFCller", FromQt(QString::fromUtf8("Zoe\u0308 Mu\u0308ller")));
    EXPECT_EQ("x?", FromQt(QString::fromUtf8("x\u0301")));
}
