// edoc-send: sends one mailing's eDoc through the Postal Communicator.
//   edoc-send --class P|S --stats FILE --labels FILE --log-folder DIR
//             [--set FIELD=VALUE ...]
// Sends Periodicals (P) or Marketing Mail (S). Fills the eDoc dialog by
// field name (the TEM environment unless UseTEM=0; without CustomerGroupID
// the group gets a new id of its own, as a Send to USPS gives it), appends
// the end line "XMLMAIL" to the statistics lines and runs the session as the
// report-printing dialog does: the communicator's log (zPerJavaCommand.log,
// zStdJavaCommand.log) and the command log (zPerPasCommands.log,
// zStdPasCommands.log) go to DIR.
// Prints the mailing group, one line per statement and the failure flags
// (NoMailingGroupID and NothingSent when PostalOne! gave no group or no
// statement was sent). Exit status 0 when nothing failed, 1 on a failure, 2
// on bad arguments.
#include "edoc/session/MXEPFields.h"
#include "edoc/session/MXEPIdentifiers.h"
#include "edoc/session/TpdgMXEP.h"
#include "edoc/setup/MXEPSetupRts.h"

#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StandardOutput.h"
#include "platform/ui/ApplicationStart.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

int Usage(const std::string& why)
{
    std::cerr << "edoc-send: " << why << "\n"
              << "usage: edoc-send --class P|S --stats FILE --labels FILE --log-folder DIR [--set FIELD=VALUE ...]\n";
    return 2;
}

bool ReadLines(const std::string& file, TEDocLines& lines)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

std::string FailedFlags(const TpdgMXEP& d)
{
    const std::vector<std::pair<const char*, bool>> flags = {
        {"OpenFailed", d.OpenFailed},         {"QualificationFailed", d.QualificationFailed},
        {"ContainerBundleFailed", d.ContainerBundleFailed}, {"BundleFailed", d.BundleFailed},
        {"MailPieceFailed", d.MailPieceFailed}, {"StatementFailed", d.StatementFailed},
        {"CloseFailed", d.CloseFailed},       {"NoTrackingID", d.NoTrackingID},
        {"TimedOut", d.TimedOut},             {"NotConnected", d.NotConnected}};
    std::string text;
    for (const auto& [name, set] : flags)
        if (set) text += (text.empty() ? "" : " ") + std::string(name);
    // No step failed, and yet PostalOne! gave no group or no statement went:
    // nothing was sent.
    if (text.empty() && Trim(d.MailingGroupID).empty()) text = "NoMailingGroupID";
    else if (text.empty() && d.StatementIDs.empty()) text = "NothingSent";
    return text;
}

}  // namespace

static int SendEdoc(int argc, char** argv)
{
    std::string mailClass, stats, labels, logFolder;
    std::vector<std::pair<std::string, std::string>> fields;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--class") mailClass = value;
        else if (arg == "--stats") stats = value;
        else if (arg == "--labels") labels = value;
        else if (arg == "--log-folder") logFolder = value;
        else if (arg == "--set") {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos) return Usage("--set needs FIELD=VALUE: " + value);
            fields.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else {
            return Usage("unknown argument " + arg);
        }
    }
    if (mailClass != "P" && mailClass != "S") return Usage("the class is P (Periodicals) or S (Marketing Mail)");
    const bool periodicals = mailClass == "P";
    const std::string logPrefix = periodicals ? "zPer" : "zStd";
    if (stats.empty() || labels.empty() || logFolder.empty()) return Usage("--stats, --labels and --log-folder are needed");
    vxui::TStartedApplication<> started(argc, argv, vxui::TScreenUse::NoWindow, vxui::ToolStartEnds("edoc-send"));
    // Boxes are answered and shown on standard error instead.
    vxui::SetMessageBoxAnswer([](const vxui::MessageBoxRequest& box) {
        std::cerr << box.text << "\n";
        return vxui::DefaultResultOf(box.buttons);
    });

    TpdgMXEP& d = pdgMXEP();
    d.MailClass = mailClass[0];
    d.UseTEM = true;
    d.JavawPath = FindJavaLauncher();
    for (const auto& [name, value] : fields)
        if (!SetMXEPField(d, name, value)) return Usage("unknown field or bad value: " + name + "=" + value);
    if (d.CustomerGroupID.empty()) d.CustomerGroupID = NewCustomerGroupID("", {});
    if (!ReadLines(stats, d.PostageLines)) return Usage("cannot read " + stats);
    if (!ReadLines(labels, d.LabelLines)) return Usage("cannot read " + labels);
    d.PostageLines.push_back("XMLMAIL");
    d.LogFolder = logFolder + "/";

    d.FormShow();
    d.SetCommunicatorLogFile(d.LogFolder + logPrefix + "JavaCommand.log");
    if (d.NotConnected) {
        std::cout << "Failed: NotConnected\n";
        return 1;
    }
    d.CommandLogFileName = logPrefix + "PasCommands.log";
    d.ResetState();
    if (periodicals)
        d.SendPeriodicals();
    else
        d.SendMarketingMail();
    std::cout << "MailingGroupID: " << d.MailingGroupID << "\n";
    for (std::size_t i = 0; i < d.StatementIDs.size(); ++i)
        std::cout << "Statement: " << (i < d.StatementKeys.size() ? d.StatementKeys[i] : "") << " " << d.StatementIDs[i]
                  << " " << d.StatementPostage[i] << " " << d.StatementNumbers[i] << "\n";
    const std::string failed = FailedFlags(d);
    std::cout << "Failed: " << (failed.empty() ? "none" : failed) << "\n";
    d.SaveLogAndShutdown();
    d.CanClose = true;
    return failed.empty() ? 0 : 1;
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::FinishStandardOutput(SendEdoc(argc, argv));
}
