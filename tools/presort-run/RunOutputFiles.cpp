// The files of one run, put in place together.
#include "tools/presort-run/RunOutputFiles.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::array<const char*, 11> RunOutputs = {
    "sorttable.txt",     "bundles.txt",  "containers.txt", "labels.txt",   "address-labels.txt", "stats.txt",
    "qualification.txt", "mailroom.txt", "traytags.xml",   "placards.xml", "statement.txt"};

}  // namespace

bool RunOutputFiles::IsRunOutput(const std::string& name) {
    for (const char* output : RunOutputs)
        if (name == output) return true;
    return false;
}

RunOutputFiles::RunOutputFiles(const std::string& folder) {
    fs::path path(folder);
    if (path.filename().empty()) path = path.parent_path();  // "out/" names the folder "out"
    if (path.empty()) throw std::runtime_error("no output folder given");
    folder_ = path.string();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_directory(status)) throw std::runtime_error(folder_ + " is not a folder");
    // What runs killed outright left beside any run file.
    if (fs::exists(status))
        for (const char* output : RunOutputs) vxos::ClearStagedLeftovers((path / output).string());
}

RunOutputFiles::~RunOutputFiles() = default;

std::ostream& RunOutputFiles::File(const std::string& name) {
    std::unique_ptr<vxos::StagedOutput>& file = files_[name];
    if (!file) {
        // The folder is made when the run writes its first file.
        std::error_code ec;
        fs::create_directories(folder_, ec);
        try {
            file = std::make_unique<vxos::StagedOutput>((fs::path(folder_) / name).string());
        } catch (...) {
            files_.erase(name);
            throw;
        }
    }
    return file->Stream();
}

void RunOutputFiles::Drop(const std::string& name) { files_.erase(name); }

bool RunOutputFiles::Commit(std::string& error) {
    std::vector<vxos::StagedOutput*> outputs;
    for (auto& [name, file] : files_) outputs.push_back(file.get());
    // The previous run's files this run did not write, found under the
    // folder's lock as the files are put in place.
    std::vector<std::string> stale;
    for (const char* output : RunOutputs)
        if (!files_.count(output)) stale.push_back((fs::path(folder_) / output).string());
    try {
        vxos::StagedOutput::PutTogether(outputs, stale);
    } catch (const std::exception& e) {
        error = e.what();
        files_.clear();
        return false;
    }
    files_.clear();
    return true;
}
