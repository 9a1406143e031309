// Feeding an engine from files: an option file (sections and record lines)
// and an address file (one presort address record per line), as the close
// of issue writes them. Used by the developer tools and the fixture tests.
// Both are record files from outside: read whole or refused (VxRecordFile),
// every record line at the width the close of issue writes it.
#pragma once

#include <string>

#include "base/VxRecordFile.h"

class TVxPostalSort;

// Each returns the number of lines fed, or -1 with `error` set ("<file>:<line>:
// <reason>", the engine's result text for a line it refuses, or the file
// that cannot be read). Line ends CR LF or LF.
// An address line of other than the record's 327 columns is refused.
long FeedOptionFile(TVxPostalSort& engine, const std::string& path, std::string& error);
long FeedAddressFile(TVxPostalSort& engine, const std::string& path, std::string& error);

// The rules of the two files: an option line is checked against the section
// it belongs to (and, for sample routes, the engine's current sorting flags).
TVxTextRecordRule OptionFileRule(TVxPostalSort& engine);
TVxTextRecordRule AddressFileRule(TVxPostalSort& engine);
