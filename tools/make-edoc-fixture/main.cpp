// make-edoc-fixture: a small list after one real close of issue, ready to
// be sent as eDoc: the close-issue fixture list (make-close-fixture's code),
// PostalOne! settings that pass the list validation for the mail class,
// then the program itself closes the issue and prints the mailing's postage
// statement to a "file:" printer, so the Mailings page offers Send to USPS....
//
//   make-edoc-fixture <list.zcl> [--class P|S] [--entry-points 1|2] [--count N]
//                     [--rate-files DIR]
//
// The program runs in the Burn Test run mode (no box waits for an answer);
// the user's run mode is put back afterwards. The statement lands beside
// the list as "<list>-statement.pdf". USPS's rate files do not ship: the
// statement reads the test rate files of testdata/statements/forms (or the
// folder --rate-files names) through VX_RATE_FILE_FOLDER, set for these
// runs only. Exit status 0 when the list holds the mailing and its printed
// statement, 1 otherwise, 2 on bad arguments.
#include "foundation/system/VxProgramData.h"
#include "foundation/system/VxUserData.h"
#include "foundation/system/utCrypto.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StandardOutput.h"
#include "tools/make-close-fixture/CloseFixture.h"
#include "tools/make-close-fixture/FixtureWriter.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TOptions {
    std::string ListFile;
    char MailClass = 'P';
    int EntryPoints = 2;
    int Count = 60;
    std::string RateFiles = VX_SOURCE_DIR "/testdata/statements/forms";
};

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s <list.zcl> [--class P|S] [--entry-points 1|2] [--count N] [--rate-files DIR]\n",
                 program);
    return 2;
}

bool ParseArguments(int argc, char** argv, TOptions& options)
{
    if (argc < 2) return false;
    options.ListFile = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--class" && (value == "P" || value == "S")) options.MailClass = value[0];
        else if (name == "--entry-points" && (value == "1" || value == "2")) options.EntryPoints = value[0] - '0';
        else if (name == "--count" && value.find_first_not_of("0123456789") == std::string::npos && value.size() < 6)
            options.Count = std::stoi(value);
        else if (name == "--rate-files" && !value.empty()) options.RateFiles = value;
        else return false;
    }
    return argc % 2 == 0 && options.Count > 0;
}

// Settings of the PostalOne! account and of the class's statement that the
// list validation asks for; placeholders of the stand-in's test identity.
void WritePostalOneSettings(TWriter& w, const TOptions& options)
{
    const std::vector<std::pair<const char*, const char*>> common = {
        {"List.PostalOne.UserName", "publisher"},
        {"List.Publication.Publisher.USPSCustomerNumber", "1234567"},
        {"List.Publication.Publisher.Name", "Pat Publisher"},
        {"List.Publication.Publisher.Address.Line1", "1 Press Row"},
        {"List.Publication.Publisher.Address.City", "Entry City"},
        {"List.Publication.Publisher.Address.State", "ST"},
        {"List.Publication.Publisher.Address.ZIP", "10001"},
        {"List.Publication.OwnerOrNewsAgent.Name", "Owen Owner"},
        {"List.Publication.PostageStatementContact.Name", "Sam Signer"},
        {"List.Publication.PostageStatementContact.Phone", "(608) 555-1234"},
        {"List.PostalSort.Standard.PermitHolder.USPSCustomerNumber", "1234567"},
        {"List.PostalSort.Standard.PermitHolder.Line1", "The Weekly Shopper"},
        {"List.PostalSort.Standard.PermitHolder.Phone", "6085551234"},
        {"List.PostalSort.Standard.MailingAgent.Phone", "6085551234"},
        {"List.PostalSort.Standard.SignedBy.Name", "Sam Signer"},
        {"List.PostalSort.Standard.SignedBy.Phone", "6085551234"},
        {"List.Publication.Publisher.USPSCapsNumber", "123456"},
        {"List.Publication.MailerOrPrinter.Number", "1234567"},
        {"List.Publication.MailerOrPrinter.Name", "Main Street Printing"},
        {"List.Publication.MailerOrPrinter.Address.Line1", "2 Press Row"},
        {"List.Publication.MailerOrPrinter.Address.City", "Entry City"},
        {"List.Publication.MailerOrPrinter.Address.State", "ST"},
        {"List.Publication.MailerOrPrinter.Address.ZIP", "10001"},
        {"List.PostalSort.Standard.PermitLocaleKey", "123456"},
        {"List.PostalSort.Standard.PermitZipPlus4", "100011234"},
        {"List.PostalSort.Standard.PermitHolder.USPSCapsNumber", "654321"},
        {"List.PostalSort.Standard.MailingAgent.USPSCustomerNumber", "1234567"},
        {"List.PostalSort.Standard.ListOwner.USPSCustomerNumber", "1234567"},
        {"List.MailXML.Periodical.SerialRank", "0"},
        {"List.MailXML.Standard.SerialRank", "1"},
    };
    for (const auto& [key, value] : common) w.Key(key, value);
    // Kept only as cipher text, as the account dialog keeps it.
    w.Key("List.PostalOne.UserPassword", TvxCrypto().EncryptString("placeholder"));
    w.Key("List.MailXML.Periodical.Authorized", options.MailClass == 'P' ? "True" : "False");
    w.Key("List.MailXML.Standard.Authorized", options.MailClass == 'S' ? "True" : "False");
    if (options.EntryPoints == 1) {
        // The annex goes: every piece enters at the main office.
        w.Sql("update TBL_POSTAL_EXCEPTION_DATA set MAIL_ENTRY_ID = 1 where MAIL_ENTRY_ID = 2");
        w.Sql("update TBL_SUBLIST set MAIL_ENTRY_ID = null where MAIL_ENTRY_ID = 2");
        w.Sql("delete from TBL_MAIL_ENTRY where MAIL_ENTRY_ID = 2");
    }
}

void Configure(const TOptions& options)
{
    TVxFBDatabase db;
    db.DatabaseName = options.ListFile;
    db.Connect();
    TVxFBTransaction tr(db);
    TWriter writer(db, tr);
    WritePostalOneSettings(writer, options);
    tr.Commit();
    db.Disconnect();
}

// Runs a program of the program folder in the Burn Test run mode (set
// again for every run: a run may leave another mode behind) with the
// statement's rate files; its output goes to ours.
bool Run(const std::string& program, const QStringList& arguments, const TOptions& options)
{
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VX_RATE_FILE_FOLDER", QString::fromStdString(options.RateFiles));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QString::fromStdString(TPVxProgramData().GetProgramFolder() + "/" + program), arguments);
    if (!run.waitForFinished(-1)) return false;
    return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

// The archive rows of the newest mailing of the class and its printed statement.
bool MailingReady(const TOptions& options)
{
    TVxFBDatabase db;
    db.DatabaseName = options.ListFile;
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBQuery q(db, tr);
    q.SetSQL("select count(*) from TBL_POSTAL_REP_ARCHIVE m join TBL_POSTAL_REP_ARCHIVE s on s.CLOSE_DATE = "
             "m.CLOSE_DATE where m.ALPHA_REPORT_ID = :M and s.ALPHA_REPORT_ID = :S and s.PRINTED_DATE is not null");
    q.ParamByName("M").SetAsString(options.MailClass == 'P' ? "ZX" : "ZY");
    q.ParamByName("S").SetAsString(options.MailClass == 'P' ? "0K" : "0U");
    q.ExecQuery();
    const bool ready = !q.Eof() && q.Fields(0).AsInteger() > 0;
    q.Close();
    tr.Commit();
    db.Disconnect();
    return ready;
}

}  // namespace

static int MakeEdocFixture(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TOptions options;
    if (!ParseArguments(argc, argv, options)) return Usage(argv[0]);
    TPVxUserData user;
    const int runMode = user.GetRunMode();
    try {
        TCloseFixtureOptions close;
        close.ListFile = options.ListFile;
        close.TemplateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
        close.Count = options.Count;
        MakeCloseFixture(close);
        Configure(options);
        std::string statement = options.ListFile;
        if (const auto dot = statement.rfind(".zcl"); dot != std::string::npos) statement.erase(dot);
        statement += "-statement.pdf";
        const QString list = QString::fromStdString(options.ListFile);
        const bool closed = Run("Roriravidev", {"close-issue", list}, options);
        const bool printed =
            closed && Run("Roriravidev", {"print-report", list, options.MailClass == 'P' ? "0K" : "0U",
                                          QString::fromStdString("file:" + statement)},
                                      options);
        user.SetRunMode(runMode);
        if (!closed || !printed || !MailingReady(options)) {
            std::fprintf(stderr, "make-edoc-fixture: %s\n",
                         !closed    ? "the close of issue failed (see the list's .log)"
                         : !printed ? "the postage statement was not printed (see the list's .log)"
                                    : "the list holds no mailing with a printed statement");
            return 1;
        }
        std::printf("%s: one close, its %s mailing and printed statement %s\n", options.ListFile.c_str(),
                    options.MailClass == 'P' ? "Periodicals" : "Marketing Mail", statement.c_str());
        return 0;
    } catch (const std::exception& e) {
        user.SetRunMode(runMode);
        std::fprintf(stderr, "make-edoc-fixture: %s\n", e.what());
        return 1;
    }
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::FinishStandardOutput(MakeEdocFixture(argc, argv));
}
