// make-form-package FOLDER OUT.zcf: packs an authored form into a form
// package: FOLDER/layout.xml first, then FOLDER's *.svg and *.emf page
// images in name order (the package numbers its pages in archive order).
#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Reads the whole file into memory and stores it under its bare name, so the archive holds no
// folder part. The steps chain with &&: the first failing one ends the entry, and the caller must
// still close the archive.
bool addEntry(zipFile archive, const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened has failbit without eofbit and stops here; an empty file passes
    // and becomes an entry of zero bytes.
    if (!in.good() && !in.eof())
        return false;
    zip_fileinfo info = {};
    const std::string name = file.filename().string();
    return zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                               Z_DEFAULT_COMPRESSION) == ZIP_OK &&
           zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
           zipCloseFileInZip(archive) == ZIP_OK;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make-form-package FOLDER OUT.zcf" << std::endl;
        return 2;
    }
    const fs::path folder = argv[1];
    const std::string out = argv[2];
    if (!fs::is_regular_file(folder / "layout.xml")) {
        std::cerr << "make-form-package: " << (folder / "layout.xml").string() << " does not exist" << std::endl;
        return 1;
    }
    std::vector<fs::path> pages;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // The comparison is case-sensitive: a page named "1.SVG" is left out.
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".svg" || ext == ".emf"))
            pages.push_back(entry.path());
    }
    // Directory order is unspecified, so the sort fixes the page numbers. It compares characters:
    // "page10.svg" comes before "page2.svg".
    std::sort(pages.begin(), pages.end());

    // Written beside the target and renamed, so a failure leaves no half package.
    const std::string part = out + ".part";
    zipFile archive = zipOpen(part.c_str(), APPEND_STATUS_CREATE);
    if (!archive) {
        std::cerr << "make-form-package: cannot create " << out << std::endl;
        return 1;
    }
    bool ok = addEntry(archive, folder / "layout.xml");
    for (const fs::path& page : pages)
        ok = ok && addEntry(archive, page);
    // zipClose stands before "&& ok" so that it runs after a failed entry too; it also completes
    // the archive, which must happen before the rename.
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    std::error_code error;
    if (ok)
        fs::rename(part, out, error);
    if (!ok || error) {
        fs::remove(part, error);
        std::cerr << "make-form-package: writing " << out << " failed" << std::endl;
        return 1;
    }
    return 0;
}
