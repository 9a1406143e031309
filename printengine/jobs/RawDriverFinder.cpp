// Scanning a driver folder for the names its driver files declare.
#include "printengine/jobs/RawDriverFinder.h"

#include "printengine/jobs/RawDriverFile.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

namespace {
// Kinds in the order a file is tested against them.
const int kindOrder[] = {DotMatrix, BarCode, LabelPage, ReportPage, TextOutput};

// The folder's entry names in byte order, so that of two files declaring one
// name the same one wins on every machine; none for a folder that cannot be
// read.
std::vector<std::string> entryNames(const std::string& directory)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms are used here and in the increment, so an unreadable folder ends the
    // loop instead of throwing.
    std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Compared with its brackets and in this exact case, as the line reader keeps the section line
// whole.
const std::string aliasSection = "[Alias]";
}  // namespace

RawDriverFinder::RawDriverFinder(const std::string& directory, int kindMask) : directory_(directory)
{
    // The separator lets file names be appended directly. An empty directory stays empty, which
    // makes the names relative to the current folder.
    if (!directory_.empty() && directory_.back() != '/' && directory_.back() != '\\')
        directory_ += '/';
    scan(kindMask);
    // Set after the scan: begin() of the still empty map would be its end, and hasNext() would
    // find nothing.
    cursor_ = fileByName_.begin();
}

RawDriverFinder::~RawDriverFinder() = default;

void RawDriverFinder::scan(int kindMask)
{
    const RawDriverFile lookups;
    for (const std::string& entry : entryNames(directory_)) {
        // any_of stops at the first kind that fits, so an entry is read once even if its name
        // holds two of the extensions.
        const bool matches = std::any_of(std::begin(kindOrder), std::end(kindOrder), [&](int kind) {
            return (kindMask & kind) && entry.find(lookups.extensionOfKind(kind)) != std::string::npos;
        });
        if (matches)
            readAliases(entry);
    }
}

void RawDriverFinder::readAliases(const std::string& fileName)
{
    RawDriverFile file(directory_ + fileName);
    while (true) {
        const std::string line = file.readLine();
        // Asked after readLine, which may have changed it. The end is tested before the line is
        // used, since the text returned with it may be a cut line.
        const std::string section = file.currentSection();
        if (section == RawDriverFile::endOfFile)
            break;
        if (section != aliasSection || line.empty())
            continue;
        // emplace keeps the earlier entry: if a.lpi and b.lpi both declare "Letter", a.lpi keeps
        // it, b.lpi is reported, and its other names are still taken.
        if (!fileByName_.emplace(line, fileName).second) {
            std::cerr << "Error: Duplicate driver name \"" << line << "\" detected" << std::endl;
            std::cerr << "       in driver file \"" << fileName << "\"." << std::endl;
        }
    }
}

bool RawDriverFinder::hasNext() { return cursor_ != fileByName_.end(); }

std::string RawDriverFinder::next()
{
    const std::string name = cursor_->first;
    // The bare file name; findFile is what adds the directory.
    currentFile_ = cursor_->second;
    ++cursor_;
    return name;
}

std::string RawDriverFinder::findFile(const std::string& name)
{
    const auto it = fileByName_.find(name);
    return it == fileByName_.end() ? std::string() : directory_ + it->second;
}

void installRawDriverFinder()
{
    // Starts from the support already installed and replaces makeFinder alone, so its other
    // members carry over.
    RawOutputSupport support = rawOutputSupport();
    support.makeFinder = [](const std::string& directory, int mask) -> std::unique_ptr<DriverFinder> {
        return std::make_unique<RawDriverFinder>(directory, mask);
    };
    installRawOutputSupport(std::move(support));
}
