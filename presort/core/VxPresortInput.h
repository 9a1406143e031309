// Feeding an engine from files: an option file (sections and record lines)
// and an address file (one presort address record per line), as the close
// of issue writes them. Used by the developer tools and the fixture tests.
#pragma once

#include <string>

class TVxPostalSort;

// Each returns the number of lines fed, or -1 with `error` set ("<file>:<line>:
// <engine result text>", or the file that cannot be read). Line ends CR LF or LF.
// An address line shorter than the record's 327 columns is refused as cut off.
long FeedOptionFile(TVxPostalSort& engine, const std::string& path, std::string& error);
long FeedAddressFile(TVxPostalSort& engine, const std::string& path, std::string& error);
