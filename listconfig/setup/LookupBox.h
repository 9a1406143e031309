// Combo boxes over the program database's lookup tables: each item shows the
// second column of a row and carries the first as its key (an integer, or a
// text for text keys). Without an open program database the box stays empty.
#pragma once

#include <string>

class QComboBox;

void FillLookupBox(QComboBox* box, const std::string& sql, bool textKeys = false);
