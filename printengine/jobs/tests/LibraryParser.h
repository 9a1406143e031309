// A job parser made and freed through the C interface, as the program makes
// one, so the flat functions accept its handle; tests use its members too.
#pragma once

#include "printengine/jobs/XMLParser.h"
#include "printengine/jobs/foParser.h"
#include "printengine/jobs/vxPrintJobs.h"

template <class Parser, void* (*make)(void**, void*), void (*free)(void*)> class LibraryParser {
public:
    LibraryParser() { make(&handle_, nullptr); }
    ~LibraryParser() { free(handle_); }
    LibraryParser(const LibraryParser&) = delete;
    LibraryParser& operator=(const LibraryParser&) = delete;

    Parser& operator*() const { return *static_cast<Parser*>(handle_); }

private:
    void* handle_ = nullptr;
};

using LibraryXMLParser = LibraryParser<XMLParser, new_XMLParser, del_XMLParser>;
using LibraryFoParser = LibraryParser<foParser, new_foParser, del_foParser>;
