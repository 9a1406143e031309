// TSortKeys: the list keys a sort's input is written from, read once on
// the main thread when the sort thread is made, so that the thread reads
// only its own copy. A key the writers ask for that was not read raises:
// the table of keys and the writers cannot drift apart unnoticed.
#pragma once

#include "base/VxException.h"

#include <map>
#include <string>

class TSortKeys {
public:
    // Every key of the sort input, from the program's configuration.
    static TSortKeys Load();

    bool B(const std::string& key) const { return Value(key) == "1"; }
    int I(const std::string& key) const;
    const std::string& S(const std::string& key) const { return Value(key); }

    void SetB(const std::string& key, bool value) { values_[key] = std::string(1, value ? '1' : '0'); }
    void SetI(const std::string& key, int value) { values_[key] = std::to_string(value); }
    void SetS(const std::string& key, const std::string& value) { values_[key] = value; }

private:
    const std::string& Value(const std::string& key) const;
    std::map<std::string, std::string> values_;
};
