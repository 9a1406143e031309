// Writes the list set-up of a generated QPv2 list (see ListInfoFiles.h).
#include "tools/make-qpv2-folder/ListInfoFiles.h"

#include "base/VxException.h"
#include "import/files/QP2Encodings.h"
#include "import/files/QP2Layouts.h"
#include "tools/make-qpv2-folder/QP2Folder.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Loads the file as one byte string, in binary mode so that no byte is translated.
// WriteListInfoFiles uses it to take back a file QP2Folder has already written, so the fields set
// there survive when others are added. A file that can't be opened raises EVxException.
TQP2Record ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EVxException("Unable to read " + path);
    return TQP2Record(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fills a table of texts: text k goes to offset + size * k. The callers pass a size one above
// maxLength, as a slot holds a length byte before its text. With offset 21363 and size 16 the
// third text starts at 21395. An empty text keeps its slot, so the texts after it don't move up.
void PutTexts(TQP2Record& r, std::size_t offset, std::size_t size, std::size_t maxLength,
              const std::vector<std::string>& texts)
{
    for (std::size_t k = 0; k < texts.size(); ++k) PutShortString(r, offset + size * k, texts[k], maxLength);
}

// Fills a table of ZIP entries of up to 5 characters. A 6-byte entry is the text slot alone; a
// 7-byte one ends with its order number, counted from 1. In the table at 8100 the second entry
// starts at 8107 and its order byte, 8113, holds 2.
void PutEntries(TQP2Record& r, std::size_t offset, std::size_t size, const std::vector<std::string>& texts)
{
    for (std::size_t k = 0; k < texts.size(); ++k) {
        PutShortString(r, offset + size * k, texts[k], 5);
        if (size == 7) PutByte(r, offset + size * k + 6, static_cast<std::uint8_t>(k + 1));
    }
}

// Adds the list set-up to a general information record that QP2Folder has filled, so the rates and
// version in it must stay untouched. The offsets are fixed places in the record; the last slot
// written ends at byte 22526, so the record must be at least 22527 bytes long.
void PutGeneralListInfo(TQP2Record& g)
{
    PutTexts(g, 21363, 16, 15, {"Old start", "Old web", "New reader", "Gift"});
    PutTexts(g, 20163, 16, 15, {"Old stop", "Old moved", "Moved", "Price"});
    PutTexts(g, 11040, 21, 20, {"Regular", "Regular", "Gift", "Student rate"});
    PutTexts(g, 11670, 21, 20, {"Old code", "Refund", "Refunds", "Cash"});
    // The empty second name leaves a gap: "Retail Zone" stays the third zone, at 19654.
    PutTexts(g, 19612, 21, 20, {"City Zone", "", "Retail Zone"});
    PutTexts(g, 19717, 21, 20, {"Home delivery", "Mail", "Single copy"});
    const std::uint8_t categories[] = {1, 2, 3, 0, 20, 2, 2, 3, 2, 3, 3, 1};
    // The twelve category bytes end at 20127, directly before the text slot at 20128; a thirteenth
    // would overwrite that slot.
    for (std::size_t k = 0; k < 12; ++k) PutByte(g, 20116 + k, categories[k]);

    // Carrier route table: read only when the list has no saturation file.
    struct TRoute {
        const char* zip;
        const char* route;
        int count, sample, bundle;
    };
    // Besides ordinary rows there are a 3-character route, a row with count 0 and a ZIP of four
    // digits.
    const TRoute routes[] = {{"01001", "C001", 250, 1, 0}, {"01001", "C002", 180, 0, 1},
                             {"01002", "C01", 90, 0, 0},   {"01003", "R001", 0, 0, 0},
                             {"01004", "C004", 20, 1, 1}, {"1234", "C001", 10, 0, 0}};
    for (std::size_t k = 0; k < std::size(routes); ++k) {
        // A row takes 15 bytes: ZIP slot at 0, route slot at 6, count at 11, sample mark at 13 and
        // bundle mark at 14. The third row therefore starts at 13272.
        const std::size_t at = 13242 + 15 * k;
        PutShortString(g, at, routes[k].zip, 5);
        PutShortString(g, at + 6, routes[k].route, 4);
        PutUInt16(g, at + 11, static_cast<std::uint16_t>(routes[k].count));
        PutByte(g, at + 13, static_cast<std::uint8_t>(routes[k].sample));
        PutByte(g, at + 14, static_cast<std::uint8_t>(routes[k].bundle));
    }

    // The entry tables mix 3-digit and 5-digit ZIPs with words such as "FRGN", and "12" below is
    // neither length. Each table starts at its own fixed offset, so entries can be added only up
    // to the start of the next field.
    PutEntries(g, 0, 6, {"010", "01001"});                         // 2c commingle
    PutEntries(g, 900, 6, {"010", "01001", "FRGN", "12"});         // 2c exception
    PutEntries(g, 3600, 6, {"011", "OTHER"});                      // 3c exception
    PutEntries(g, 8100, 7, {"010", "OTHER", "FRGN"});              // 2c sack order
    PutEntries(g, 9570, 7, {"FRGN", "01002"});                     // 3c sack order
    PutEntries(g, 19132, 6, {"01001", "010"});                     // NP delivery unit
    PutEntries(g, 19372, 6, {"01001", "010"});                     // SHOPPER delivery unit
    PutEntries(g, 21615, 6, {"01001", "010"});                     // 2c skip sack tag
    PutEntries(g, 22515, 6, {"01001", "010"});                     // 3c skip sack tag
    // The pairs cover a ZIP with a route, a ZIP with an empty route and a ZIP made of letters.
    const char* coverage[][2] = {{"01001", "C001"}, {"01002", ""}, {"ABCDE", "C001"}};
    for (std::size_t k = 0; k < 3; ++k) {
        PutShortString(g, 20483 + 11 * k, coverage[k][0], 5);
        PutShortString(g, 20483 + 11 * k + 6, coverage[k][1], 4);
    }

    PutShortString(g, 18962, "Daily Herald", 30);
    PutShortString(g, 18993, "Herald Publishing Co", 30);
    PutShortString(g, 19024, "100 Main St", 25);
    PutShortString(g, 19076, "Springfield", 20);
    PutShortString(g, 19097, "IL", 2);
    PutShortString(g, 19100, "62701", 10);
    // The phone number is stored as a 6-byte real, not as text. It is above the signed 32-bit
    // maximum of 2,147,483,647, while a Real48 still holds ten digits exactly.
    PutReal48(g, 19111, 2175550100);
    for (std::size_t d = 0; d < 7; ++d) PutByte(g, 19119 + d, 1);
    PutShortString(g, 19126, "62701", 5);
    // Day 0 is Monday, so only the byte at 20405 becomes 1.
    for (std::size_t d = 0; d < 7; ++d) PutByte(g, 20403 + d, d == 2);  // shopper on Wednesday
    PutByte(g, 20410, 1);                                            // income transactions kept
    PutByte(g, 20411, 1);
    PutShortString(g, 20413, "1234", 4);
    PutByte(g, 20480, 1);                                            // newspaper
    PutByte(g, 20481, 1);                                            // shopper
    PutByte(g, 20482, 3);                                            // monthly
    PutShortString(g, 20128, "Daily Herald", 34);
}

// Adds to a list configuration record that QP2Folder has filled, leaving the last close date and
// the user field titles as they are.
void PutListConfigInfo(TQP2Record& c)
{
    // Thirty-five reals in five groups of seven: the first of each group is 0.25, the others 0.
    // They end at 1112, where the texts of the next call begin.
    for (std::size_t k = 0; k < 35; ++k) PutReal48(c, 902 + 6 * k, k % 7 == 0 ? 0.25 : 0);
    PutTexts(c, 1112, 16, 15, {"Delivery", "", "Insert"});
    PutInt32(c, 1436, PackQP2Date(2023, 13, 4));                    // a month outside 1 to 12
    PutInt32(c, 1444, PackQP2Date(2024, 1, 2));
    PutByte(c, 1469, 0);
}

// Builds the one record of the s2fc file. What isn't set here stays zero.
TQP2Record SortControl2c()
{
    TQP2Record r(292, '\0');
    PutShortString(r, 0, "1", 1);  // standard mail: forced to periodical mail
    PutInt16(r, 4, -40);
    PutByte(r, 8, 5);
    PutByte(r, 9, 1);
    PutUInt16(r, 10, 200);
    PutByte(r, 13, 2);
    PutInt16(r, 20, 0);
    PutShortString(r, 48, "123450", 6);
    PutShortString(r, 66, "01/08/24", 8);
    PutShortString(r, 86, "0011", 10);
    PutShortString(r, 117, "SPRINGFIELD IL", 30);
    PutByte(r, 211, 1);
    PutShortString(r, 212, "Herald News Agency", 30);
    PutShortString(r, 243, "Pat Editor", 30);
    PutShortString(r, 274, "2175550100", 15);
    return r;
}

// Builds the one record of the s3lc file. Its offsets differ from those of SortControl2c even for
// the same text: the city line is at 18 here and at 117 there.
TQP2Record SortControl3c()
{
    TQP2Record r(582, '\0');
    PutShortString(r, 0, "2", 1);  // periodical mail with a shopper: forced to standard mail
    PutInt16(r, 4, 0);
    PutUInt16(r, 11, 150);
    PutByte(r, 14, 7);
    PutByte(r, 16, 2);
    PutShortString(r, 18, "SPRINGFIELD IL", 30);
    PutInt16(r, 66, 10);
    PutShortString(r, 86, "PERMIT 12", 14);
    PutByte(r, 130, 1);
    PutShortString(r, 131, "Herald Publishing Co", 30);
    PutShortString(r, 535, "Pat Editor", 30);
    return r;
}

// One row of the satf file, with ZIP, route and count placed as in the carrier route table of the
// general record. The last two bytes stay zero; that table keeps its marks there, while here the
// marks come from the smpl and bndl files.
TQP2Record Saturation(const char* zip, const char* route, int count)
{
    TQP2Record r(15, '\0');
    PutShortString(r, 0, zip, 5);
    PutShortString(r, 6, route, 4);
    PutUInt16(r, 11, static_cast<std::uint16_t>(count));
    return r;
}

// One row of the smpl or bndl file. ZIP and route are placed as in Saturation, so a mark can be
// matched to its row by these two fields.
TQP2Record Mark(const char* zip, const char* route, int flag)
{
    TQP2Record r(13, '\0');
    PutShortString(r, 0, zip, 5);
    PutShortString(r, 6, route, 4);
    PutByte(r, 11, static_cast<std::uint8_t>(flag));
    return r;
}

// Record z names ZIP code z; the names reach ZIP 01005.
std::vector<TQP2Record> ZipNames(bool first)
{
    // The record's position is its key: ZIP 01001 is record 1001. With 1006 records the last index
    // is 1005.
    std::vector<TQP2Record> records(1006, TQP2Record(32, '\0'));
    // The two files complement each other. 01001 is named only in the first; 01002 has just spaces
    // there and its name, followed by a control byte, in the second. 01003 to 01005 have no name
    // in either.
    if (first) {
        PutShortString(records[1001], 0, "Agawam", 31);
        PutShortString(records[1002], 0, "   ", 31);
    } else {
        PutShortString(records[1002], 0, "Amherst\x01", 31);
    }
    return records;
}

// Builds an auxiliary record of kind 3 (byte 9), as Memo in QP2Folder.cpp does, but with a free
// choice of the part number in byte 8, which is 1 there. The route at byte 10 stays zero.
TQP2Record Memo(int address, int part, const std::string& line1)
{
    TQP2Record r(qp2::kAuxAddressSize, '\0');
    PutInt32(r, 4, address);
    PutByte(r, 8, static_cast<std::uint8_t>(part));
    PutByte(r, 9, 3);
    PutByte(r, 12, 1);
    PutInt32(r, 13, PackQP2Date(2023, 6, 1));
    PutShortString(r, 17, line1, 40);
    return r;
}

// Binary mode keeps the CR LF pairs as given. The test after writing also catches a failed open,
// since the stream then stays in its failed state. An empty text still creates the file.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw EVxException("Unable to write " + path);
}

}  // namespace

// Must run after QP2Folder has written the gifl, lcfg and axad files of this list, because it
// reads them back, changes them and writes them again. A second run on the same folder without
// rewriting axad first would append the memos twice.
void WriteListInfoFiles(const std::string& data, const std::string& code)
{
    const bool first = code == "AA";
    TQP2Record general = ReadWhole(qp2::FileName(data, "gifl", code));
    PutGeneralListInfo(general);
    WriteQP2File(qp2::FileName(data, "gifl", code), {general});
    TQP2Record config = ReadWhole(qp2::FileName(data, "lcfg", code));
    PutListConfigInfo(config);
    WriteQP2File(qp2::FileName(data, "lcfg", code), {config});

    // The three .sys files belong to the folder, not to a list: the call for the second list
    // writes them again with the same content.
    TQP2Record system(2312, '\0');
    PutByte(system, 2242, 1);
    WriteQP2File(data + "qpcnfg.sys", {system});
    WriteQP2File(data + "qpuzcs.sys", ZipNames(true));
    WriteQP2File(data + "qpxzcs.sys", ZipNames(false));
    WriteQP2File(qp2::FileName(data, "s2fc", code), {SortControl2c()});
    WriteQP2File(qp2::FileName(data, "s3lc", code), {SortControl3c()});

    // Memos of type 1 with record parts 4 (a start by mail) and 13.
    TQP2Record auxiliary = ReadWhole(qp2::FileName(data, "axad", code));
    // Records follow one another without separators, so appending the bytes adds two records at
    // the end and leaves the position of the earlier ones unchanged.
    auxiliary += Memo(1, 4, "START by mail");
    auxiliary += Memo(1, 13, "Carrier complaint");
    WriteQP2File(qp2::FileName(data, "axad", code), {auxiliary});
    // What follows is for list "AA" only. Without a satf file "AB" has to take its routes from the
    // table in the general record.
    if (!first) return;

    WriteQP2File(qp2::FileName(data, "satf", code),
                 {Saturation("01001", "C001", 250), Saturation("01001", "C002", 180), Saturation("01002", "C001", 0),
                  Saturation("00000", "C001", 5), Saturation("01002", "C003", 40)});
    // 01009 matches no saturation row, and "1x" is no ZIP at all.
    WriteQP2File(qp2::FileName(data, "smpl", code),
                 {Mark("01001", "C001", 1), Mark("01001", "C002", 0), Mark("01009", "C001", 1), Mark("1x", "", 0)});
    WriteQP2File(qp2::FileName(data, "bndl", code), {Mark("01001", "C002", 1)});
    // 900 bytes hold 150 entries of 6 bytes; only the first two are filled.
    TQP2Record scf(900, '\0');
    PutEntries(scf, 0, 6, {"010", "FRGN"});
    WriteQP2File(qp2::FileName(data, "2scf", code), {scf});
    WriteText(data + "qp3553" + code + ".txt",
              "PS FORM 3553 CASS SUMMARY REPORT\r\nList processor: Herald Publishing Co\r\nTotal addresses: 20\r\n");
    WriteText(data + "qpcsin" + code + ".txt", "");
}
