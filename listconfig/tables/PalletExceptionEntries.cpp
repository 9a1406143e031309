/*
 * Converts the stored list of pallet exceptions into grid rows and back into one text. Reading
 * trims, sorts and decodes each entry by its first character and applies the same ZIP rule that
 * callers can test with PalletZipAccepted. Entries that fail are kept as text in a second list,
 * and writing joins them on behind the rows.
 */
#include "listconfig/tables/PalletExceptionEntries.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <cctype>

namespace {

std::string TypeOfLetter(char letter)
{
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'A': return "ADC";
    case 'D': return "DDU";
    case 'S': return "SCF";
    case '3': return "3DIGIT";
    case 'M': return "MADOK";
    default: return {};
    }
}

// The row an entry shows as; false when it cannot be shown.
bool ReadEntry(const std::string& entry, TPalletException& row)
{
    std::string zip;
    // The length settles the form: "A123" gives ZIP 123, "D12345" gives 12345, and five characters
    // leave the ZIP empty. Other lengths are unreadable.
    if (entry.size() == 4 || entry.size() == 6)
        zip = entry.substr(1);
    else if (entry.size() != 5)
        return false;
    row.type = TypeOfLetter(entry[0]);
    if (row.type.empty()) return false;
    // A 5-character entry names a type alone: only MADOK stands without a ZIP.
    if (zip.empty() != (row.type == "MADOK")) return false;
    if (!PalletZipAccepted(row.type, zip)) return false;
    row.zip = zip;
    return true;
}

}  // namespace

const std::vector<std::string>& PalletDestinationTypes()
{
    static const std::vector<std::string> types {"ADC", "DDU", "SCF", "3DIGIT", "MADOK"};
    return types;
}

std::string PalletTypeOfText(const std::string& text)
{
    const std::string type = text.empty() ? std::string() : TypeOfLetter(text[0]);
    return type.empty() ? "ADC" : type;
}

bool PalletZipAccepted(const std::string& type, const std::string& zip)
{
    using Z = TVxZipLengths;
    if (type == "MADOK") return zip.empty();
    if (type == "ADC") return IsValidZip(zip, {Z::ZIP3, Z::ZIP5});
    if (type == "DDU") return IsValidZip(zip, {Z::ZIP5});
    return IsValidZip(zip, {Z::ZIP3});
}

TPalletExceptionValue ReadPalletExceptions(const std::string& value)
{
    std::vector<std::string> entries;
    for (const std::string& piece : SplitString(value, false, ","))
        if (!Trim(piece).empty()) entries.push_back(Trim(piece));
    // Sorting compares characters, so "3123" comes before "A123" whatever their order in the
    // value.
    std::sort(entries.begin(), entries.end());
    TPalletExceptionValue read;
    for (const std::string& entry : entries) {
        TPalletException row;
        if (ReadEntry(entry, row))
            read.rows.push_back(row);
        else
            read.unreadable.push_back(entry);
    }
    return read;
}

std::string WritePalletExceptions(const std::vector<TPalletException>& rows,
                                  const std::vector<std::string>& unreadable)
{
    std::string value;
    auto add = [&value](const std::string& entry) {
        if (entry.empty()) return;
        if (!value.empty()) value += ",";
        value += entry;
    };
    for (const TPalletException& row : rows) {
        if (row.type.empty()) continue;
        // The type's first character doubles as its code, so 3DIGIT with ZIP 123 becomes "3123".
        // MADOK has no ZIP and is written whole, or it would shrink to "M" and be unreadable next
        // time.
        add(row.type.rfind("MADOK", 0) == 0 ? std::string("MADOK") : row.type.substr(0, 1) + row.zip);
    }
    for (const std::string& entry : unreadable) add(entry);
    return value;
}
