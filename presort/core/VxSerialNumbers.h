// Serial numbers of Intelligent Mail barcodes: how long a serial is for a
// Mailer ID, and the serial that follows another. A shared Mailer ID gives
// each mailer one leading rank digit; the count behind it restarts at 1.
// The routines that read the list's stored serials are in presort/serials.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum TVxSerialKind { vxMailPiece = 0, vxTrayTag = 1, vxPalletPlacard = 2 };
enum TVxPostalSortKind { vxPeriodicalPostalSort = 0, vxStandardPostalSort = 1 };

// Where the serial routines write their debug lines; empty: nowhere.
using TVxSerialLog = std::function<void(const std::string&)>;

// Digits of a serial for a Mailer ID of `mailerIdLength` digits (the two
// together make 15 digits for pieces, 14 for tray tags, 18 for pallet
// placards); 0 for a Mailer ID of neither 6 nor 9 digits.
int SerialLength(TVxSerialKind kind, std::size_t mailerIdLength);
// The serial as the `length` digits of its bar code, zeros in front; a
// serial of more digits raises EConvertError naming its kind, so it is
// never cut to its last digits.
std::string SerialDigits(TVxSerialKind kind, std::int64_t serial, int length);
// 10 to the power `n`.
std::int64_t PowerOfTen(int n);

// "mail piece", "tray tag", "pallet placard": the kind in messages.
std::string SerialKindName(TVxSerialKind kind);
// "vxMailPiece", "vxPeriodicalPostalSort", ...: the texts of the debug lines.
std::string SerialKindText(TVxSerialKind kind);
std::string SerialFamilyText(TVxPostalSortKind family);

// The serial after `current`: -1 for a Mailer ID of neither 6 nor 9 digits
// or, with a rank, a rank outside 0 to 9.
std::int64_t GetNextSerialWithRank(std::int64_t current, TVxSerialKind kind, TVxPostalSortKind family, bool useRank,
                                   std::int32_t rank, const std::string& mailerId, const TVxSerialLog& log = {});
