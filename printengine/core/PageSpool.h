// The finished pages of the Cairo page engine, kept in a temporary file of
// their own rather than in memory, as a spooler keeps its metafiles: a job of
// a million labels holds only the page being drawn. The file is unlinked as
// soon as it is made, so nothing is left behind whatever ends the process.
#pragma once

#include "printengine/core/PageRecording.h"

#include <cstdint>
#include <string>
#include <vector>

class PageSpool {
public:
    PageSpool() = default;
    ~PageSpool();
    PageSpool(const PageSpool&) = delete;
    PageSpool& operator=(const PageSpool&) = delete;

    // Keeps a finished page as the next one; raises GDIEndPageException when
    // the file cannot be made or written.
    void append(const PageRecording& page);
    size_t pageCount() const { return ends_.size(); }
    // Page index (0-based) as it was kept; raises GDIEndPageException when it
    // cannot be read back.
    PageRecording read(size_t index) const;
    // Bytes of all kept pages.
    size_t bytes() const { return ends_.empty() ? 0 : static_cast<size_t>(ends_.back()); }
    // Forgets every page; the file stays open for the next document.
    void clear();

private:
    void open();

    int file_ = -1;
    std::vector<uint64_t> ends_;  // where each page ends in the file
};
