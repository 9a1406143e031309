// The pallet exceptions of a list: destinations the Periodicals presort
// always makes pallets for, kept as one comma-separated configuration value
// ("A123", "D12345", "S123", "3123", "MADOK"). Reading splits the value into
// the rows an editor shows and the entries it cannot show; writing puts both
// back, so an entry the editor does not understand is never lost.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* PalletExceptionsKey = "List.PostalSort.Periodical.Pallet.Exceptions";

struct TPalletException {
    std::string type;  // "ADC", "DDU", "SCF", "3DIGIT" or "MADOK"
    std::string zip;   // empty for MADOK
    bool operator==(const TPalletException&) const = default;
};

struct TPalletExceptionValue {
    std::vector<TPalletException> rows;  // in the value's sorted order
    std::vector<std::string> unreadable;  // entries kept as they stand
};

// The destination types in the order the edit dialog lists them.
const std::vector<std::string>& PalletDestinationTypes();

// The type whose first letter matches the text's ("A" for anything else).
std::string PalletTypeOfText(const std::string& text);

// True when the ZIP is a form the destination type takes: ADC 3 or 5
// digits, DDU 5 digits, SCF and 3DIGIT 3 digits, MADOK none.
bool PalletZipAccepted(const std::string& type, const std::string& zip);

TPalletExceptionValue ReadPalletExceptions(const std::string& value);

// The rows in their order, then the unreadable entries.
std::string WritePalletExceptions(const std::vector<TPalletException>& rows,
                                  const std::vector<std::string>& unreadable);
