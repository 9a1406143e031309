// TVxFBColumnIndex: the position of each result column by name, built once
// when a statement's columns are known, so looking a field up by name does
// not walk a row of 200 columns. Names compare as VxFBSameName does
// (ASCII case ignored); of two columns with one name the first is found.
//
//   index.Build(columns);
//   int i = index.Find("address_id");   // -1 when no column has that name
#pragma once

#include "platform/fb/TVxFBField.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class TVxFBColumnIndex {
public:
    void Build(const std::vector<TVxFBColumn>& columns);
    void Clear() { positions_.clear(); }
    int Find(const std::string& name) const;

private:
    struct THash {
        std::size_t operator()(const std::string& name) const;
    };
    struct TSameName {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::unordered_map<std::string, int, THash, TSameName> positions_;
};
