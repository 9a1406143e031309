// Column positions by name (see TVxFBColumnIndex.h).
#include "platform/fb/TVxFBColumnIndex.h"

#include "platform/fb/VxFBSqlParams.h"

std::size_t TVxFBColumnIndex::THash::operator()(const std::string& name) const
{
    // FNV-1a over the upper-case bytes, so names equal but for case meet.
    std::size_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(VxFBAsciiUpper(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool TVxFBColumnIndex::TSameName::operator()(const std::string& a, const std::string& b) const
{
    return VxFBSameName(a, b);
}

void TVxFBColumnIndex::Build(const std::vector<TVxFBColumn>& columns)
{
    positions_.clear();
    positions_.reserve(columns.size());
    // emplace keeps the first column of a name.
    for (std::size_t i = 0; i < columns.size(); ++i) positions_.emplace(columns[i].Name, static_cast<int>(i));
}

int TVxFBColumnIndex::Find(const std::string& name) const
{
    const auto found = positions_.find(name);
    return found == positions_.end() ? -1 : found->second;
}
