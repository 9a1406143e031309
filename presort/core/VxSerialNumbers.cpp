// Serial numbers of Intelligent Mail barcodes.
#include "presort/core/VxSerialNumbers.h"

#include "base/VxException.h"

namespace {

// Works out how many digits a barcode serial has, writes it with leading zeros and finds the one
// that follows. GetNextSerialWithRank takes the length from SerialLength and the limits from
// PowerOfTen, and reports each step to the log if there is one. Nothing is stored here: the caller
// keeps the returned serial and passes it in as the next current value.
const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

int SerialLength(TVxSerialKind kind, std::size_t mailerIdLength) {
    if (mailerIdLength == 6) return kind == vxMailPiece ? 9 : kind == vxTrayTag ? 8 : 12;
    if (mailerIdLength == 9) return kind == vxMailPiece ? 6 : kind == vxTrayTag ? 5 : 9;
    return 0;
}

std::string SerialDigits(TVxSerialKind kind, std::int64_t serial, int length) {
    // With a length of 6, 999999 passes and 1000000 raises. The check must come first, as the
    // count of leading zeros below is unsigned; serial 42 becomes "000042".
    if (serial < 0 || serial >= PowerOfTen(length))
        throw EConvertError("The " + SerialKindName(kind) + " serial " + std::to_string(serial) + " does not fit the " +
                            std::to_string(length) + " digits of its bar code");
    std::string digits = std::to_string(serial);
    return std::string(static_cast<std::size_t>(length) - digits.size(), '0') + digits;
}

std::int64_t PowerOfTen(int n) {
    std::int64_t value = 1;
    // An n of 0 or less gives 1. The largest power that fits is 10 to the 18th, well above the 12
    // digits SerialLength asks for at most.
    for (int i = 0; i < n; ++i) value *= 10;
    return value;
}

namespace {

// Each kind's name in messages and its text in debug lines.
const struct {
    const char* Name;
    const char* Text;
} KindTexts[] = {{"mail piece", "vxMailPiece"}, {"tray tag", "vxTrayTag"}, {"pallet placard", "vxPalletPlacard"}};

// Guards the index into KindTexts, whose entries must stay in the order of the enum values.
bool KnownKind(TVxSerialKind kind) { return kind >= vxMailPiece && kind <= vxPalletPlacard; }

}  // namespace

std::string SerialKindName(TVxSerialKind kind) {
    return KnownKind(kind) ? KindTexts[kind].Name : std::to_string(static_cast<int>(kind));
}

std::string SerialKindText(TVxSerialKind kind) {
    return KnownKind(kind) ? KindTexts[kind].Text : std::to_string(static_cast<int>(kind));
}

std::string SerialFamilyText(TVxPostalSortKind family) {
    switch (family) {
    case vxPeriodicalPostalSort: return "vxPeriodicalPostalSort";
    case vxStandardPostalSort: return "vxStandardPostalSort";
    }
    return std::to_string(static_cast<int>(family));
}

std::int64_t GetNextSerialWithRank(std::int64_t current, TVxSerialKind kind, TVxPostalSortKind family, bool useRank,
                                   std::int32_t rank, const std::string& mailerId, const TVxSerialLog& log) {
    auto debug = [&](const std::string& line) {
        if (log) log(line);
    };
    debug("GetNextSerialWithRank(" + std::to_string(current) + ", " + SerialKindText(kind) + ", " +
          SerialFamilyText(family) + ", " + BoolText(useRank) + ", " + std::to_string(rank) + ", " + mailerId + ", " +
          (log ? "TvxLogger" : "nil") + ")");
    const int length = SerialLength(kind, mailerId.size());
    if (length == 0) {
        debug("GetNextSerialWithRank Result is -1 due to a bad MailerID length.");
        return -1;
    }
    // A rank of more than one digit would run the serial past its length.
    if (useRank && (rank < 0 || rank > 9)) {
        debug("GetNextSerialWithRank Result is -1 due to a bad rank.");
        return -1;
    }
    const std::int64_t rankPosition = PowerOfTen(length - 1);
    // Strips the old rank digit: at 9 digits and rank 3, 312345678 becomes 12345678, and the
    // result is 312345679.
    if (useRank) {
        while (current >= rankPosition) current -= rankPosition;
        debug("RankPosition is " + std::to_string(rankPosition));
    }
    debug("Serial Number before increment " + std::to_string(current));
    ++current;
    debug("Serial Number after increment " + std::to_string(current));
    if (useRank) {
        // The count must stay below the rank digit: after 399999999 it reaches 100000000, restarts
        // at 1 and gives 300000001.
        if (current <= 0 || current >= rankPosition) current = 1;
        current += rankPosition * rank;
    } else if (current >= PowerOfTen(length)) {
        current = 1;
    }
    debug("Serial Number after wraparound check " + std::to_string(current));
    debug("GetNextSerialWithRank Result is " + std::to_string(current));
    return current;
}
