// Option and address files into an engine.
#include "presort/core/VxPresortInput.h"

#include <fstream>

#include "presort/core/VxPostalSort.h"

namespace {

// Every line of an address record is written whole, 327 columns: a shorter
// one is a file cut off, whose pieces would be sorted with blank fields.
constexpr std::size_t AddressRecordLength = 327;

template <class Feed>
long FeedFile(const std::string& path, std::string& error, Feed feed) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return -1;
    }
    long number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (const char* failure = feed(line)) {
            error = path + ":" + std::to_string(number) + ": " + failure;
            return -1;
        }
    }
    return number;
}

}  // namespace

long FeedOptionFile(TVxPostalSort& engine, const std::string& path, std::string& error) {
    return FeedFile(path, error, [&](const std::string& line) -> const char* {
        return engine.AddOptionLine(line.c_str()) > 0 ? nullptr : engine.ResultText();
    });
}

long FeedAddressFile(TVxPostalSort& engine, const std::string& path, std::string& error) {
    std::string shortRecord;
    return FeedFile(path, error, [&](const std::string& line) -> const char* {
        if (line[0] == '[') return engine.AddOptionLine(line.c_str()) > 0 ? nullptr : engine.ResultText();
        if (line.size() < AddressRecordLength) {
            shortRecord = "the address record has " + std::to_string(line.size()) + " of " +
                          std::to_string(AddressRecordLength) + " columns";
            return shortRecord.c_str();
        }
        return engine.AddAddressLine(line.c_str()) > 0 ? nullptr : engine.ResultText();
    });
}
