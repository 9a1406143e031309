/*
 * Checks ini reading and writing against real files in a temporary folder. Values written stay
 * with the object until UpdateFile puts them on disk, so each test writes first, updates, and then
 * looks at the file itself or opens it through a second object. The exact bytes matter, since
 * whatever was not written to must survive.
 */
#include "foundation/system/VxIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(VxIniFile, WritesKeepOtherSectionsAndLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("program.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("; settings\r\n[Window]\r\nLeft=10\r\n\r\n[MRU List]\r\n1=/old.zcl\r\n");
    }
    TVxIniFile ini(path.toStdString());
    EXPECT_EQ("10", ini.ReadString("window", "LEFT", "?"));
    EXPECT_EQ("?", ini.ReadString("Window", "Top", "?"));
    ini.WriteString("Window", "Top", "20");
    ini.WriteString("MRU List", "1", "/new.zcl");
    ini.WriteString("Other", "Key", "x=y");
    ini.UpdateFile();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Top joins the end of its section, ahead of the blank line, key 1 is replaced where it
    // stands, and the new section is appended without a blank line.
    EXPECT_EQ(QByteArray("; settings\r\n[Window]\r\nLeft=10\r\nTop=20\r\n\r\n[MRU List]\r\n1=/new.zcl\r\n"
                         "[Other]\r\nKey=x=y\r\n"),
              file.readAll());
    // Only the first "=" separates key from value.
    EXPECT_EQ("x=y", TVxIniFile(path.toStdString()).ReadString("Other", "Key", ""));
}

TEST(VxIniFile, MissingFileReadsEmptyAndIsCreatedOnUpdate)
{
    QTemporaryDir dir;
    TVxIniFile ini(dir.filePath("new.ini").toStdString());
    EXPECT_FALSE(ini.Exists());
    EXPECT_EQ("d", ini.ReadString("S", "K", "d"));
    ini.WriteString("S", "K", "v");
    ini.UpdateFile();
    EXPECT_TRUE(TVxIniFile(dir.filePath("new.ini").toStdString()).Exists());

    // The parent folder doesn't exist, so the error comes from UpdateFile, not from WriteString.
    TVxIniFile nowhere(dir.filePath("missing/x.ini").toStdString());
    nowhere.WriteString("S", "K", "v");
    EXPECT_ANY_THROW(nowhere.UpdateFile());
}
