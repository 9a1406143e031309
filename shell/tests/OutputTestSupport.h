// What the output tests share: the print jobs they send through print-job
// (a report of plain lines, postal labels split by list section), and the
// staged files a run leaves beside its outputs.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace shelltest {

// The staged files (".<name>.part-XXXXXX") in `folder`.
inline std::vector<std::string> StagedIn(const std::string& folder)
{
    std::vector<std::string> staged;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(".part-") != std::string::npos)
            staged.push_back(entry.path().filename().string());
    return staged;
}

inline std::string LongReportJob(int lines)
{
    std::string job = "<?xml version=\"1.0\"?><printjob><report><settings><pagesize height=\"11\" width=\"8.5\"/>"
                      "<pagemargins top=\"0.5\" bottom=\"0.5\" left=\"0.5\" right=\"0.5\"/>"
                      "<fixed rows=\"66\" characters=\"80\"/></settings>";
    for (int i = 1; i <= lines; ++i)
        job += "<line>Line " + std::to_string(i) + " of the report, with words to fill it</line>\n";
    return job + "</report></printjob>\n";
}

// Postal labels of the list sections `sections`, as many of each, the
// sections one after the other: each printed into a file of its own.
inline std::string SectionLabelJob(int labels, const std::vector<std::string>& sections = {"1", "2"})
{
    std::string job = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<printjob><labels>";
    for (int i = 1; i <= labels; ++i)
        job += "<postallabel automation=\"yes\"><subscriber>" + std::to_string(i) + "</subscriber><name>SUBSCRIBER " +
               std::to_string(i) + "</name><address>" + std::to_string(i) +
               " MAIN ST</address><city>SPRINGFIELD</city><state>IL</state><zip5>62701</zip5><section>" +
               sections[static_cast<std::size_t>(i - 1) * sections.size() / static_cast<std::size_t>(labels)] +
               "</section></postallabel>\n";
    return job + "</labels></printjob>\n";
}

}  // namespace shelltest
