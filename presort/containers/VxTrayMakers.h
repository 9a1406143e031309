// Package tray makers: the records of one destination level (5-digit,
// 3-digit, AADC, mixed AADC) cut into full trays, each tray numbered like a
// package (PackageNumber and OriginalPackageNumber from the common data's
// PackageCounter, PackageLevel 6, 8, 9 or 11), so that a tray travels as
// one unit. The tray size is the sorting flags' MaxPiecesPerPackage (the
// caller sets it) and the minimum the rules' PackageMinimum; only Pieces
// counts. Each maker sorts the whole sort table first; only records without
// a package take part, and automation records get no package tray.
#pragma once

#include "presort/core/VxPresortContext.h"

void Make5DigitTrays(TVxPresortContext& ctx);
void Make3DigitTrays(TVxPresortContext& ctx);
void MakeAadcTrays(TVxPresortContext& ctx);
void MakeMixedAadcTrays(TVxPresortContext& ctx);
