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
