// The postal sort thread's run: one sort on a fresh engine, its input, the
// engine's failure codes and the archive of its outputs (see
// TPostalSortThread.h).
#include "closeissue/sortinput/TPostalSortThread.h"

#include "foundation/text/VxStrUtil.h"
#include "presort/core/VxPostalSort.h"
#include "presort/outputs/VxPostalSortSteps.h"

#include <fstream>

// One value for the whole process, shared by all thread objects.
bool closeissue::ReportSortNewspaperRun = false;

namespace {

// RunOneSort passes these on as a plain int. ArchiveAll handles the shopper in its default branch,
// so a new kind needs a case of its own there.
enum { kPeriodical = 0, kMarketingNewspaper = 1, kMarketingShopper = 2 };

// The member pointer lets the single loop in ArchiveAll set the failure flag that belongs to each
// output.
struct TArchiveStep {
    TSortOutput output;
    const char* name;
    bool TSortFailures::*flag;
};

constexpr TArchiveStep kArchiveSteps[] = {
    {TSortOutput::Stats, "Stats", &TSortFailures::stats},
    {TSortOutput::Qual, "Qual", &TSortFailures::qual},
    {TSortOutput::AddressLabels, "Address Labels", &TSortFailures::addressLabels},
    {TSortOutput::SackTags, "Sack Tags", &TSortFailures::sackTags},
    {TSortOutput::PalletPlacards, "Pallet Placards", &TSortFailures::palletPlacards},
    {TSortOutput::PostageInfo, "Postage Info", &TSortFailures::postageInfo},
};

}  // namespace

TPostalSortThread::TPostalSortThread(TVxFBDatabase& db, TVxFBTransaction& tr) : db_(db), tr_(tr)
{
    MailClass.SetValue("  ");
}

// The worker uses members of this class, and they are destroyed right after this body. It must
// therefore have ended here; waiting in the base class would be too late.
TPostalSortThread::~TPostalSortThread()
{
    Terminate();
    WaitFor();
}

int TPostalSortThread::PriceVersion(TDateTime mailingDate)
{
    return TVxPostalSort::PriceVersionForMailingDate(mailingDate);
}

// The chosen sorts run one after another. The failure flags are not reset between them, so they
// add up, while the result code and text are those of the last sort. Done is also set after a
// failed sort, but not when an exception leaves.
void TPostalSortThread::Sort()
{
    if (DoPerSort.GetValue()) RunOneSort(kPeriodical);
    if (DoStdSortNP.GetValue()) RunOneSort(kMarketingNewspaper);
    if (DoStdSortShpr.GetValue()) RunOneSort(kMarketingShopper);
    Done.SetValue(true);
}

void TPostalSortThread::RunOneSort(int kind)
{
    std::unique_ptr<TVxPostalSort> own;
    TVxPostalSort* given = engine_;
    // An engine given through UseEngine is borrowed and outlives the run; otherwise one is made
    // that lives for this sort only.
    if (!given) {
        own = std::make_unique<TVxPostalSort>(PostalDataFolder);
        engine_ = own.get();
    }
    // Puts engine_ back on each way out, exceptions included. It is declared after `own` and so is
    // destroyed first, which keeps engine_ from pointing at an engine already deleted.
    struct TEngineRelease {
        TVxPostalSort*& engine;
        TVxPostalSort* given;
        ~TEngineRelease() { engine = given; }
    } release {engine_, given};

    const TDateTime mailingDate =
        kind == kPeriodical ? CloseIssueCache.periodicalMailDate.value : CloseIssueCache.marketingMailingDate.value;
    engine_->PriceVersion = static_cast<std::uint8_t>(PriceVersion(mailingDate));
    if (OnInformation) engine_->SetSortProgressCallback(&TPostalSortThread::EngineProgress, this);
    if (!WriteInput(kind)) {
        failures_.failed = failures_.noInput = true;
        sortCode_ = 0;
        // The engine has not run and has no result text, so one is made in its form, with the
        // three-digit code in front.
        sortResult_ = "001 There were less then 2 addresses to sort.";
        return;
    }
    sortCode_ = engine_->Sort(PostalSortSteps());
    if (sortCode_ <= 0) {
        failures_.failed = true;
        sortResult_ = engine_->ResultText();
        const std::string code = sortResult_.substr(0, 3);
        if (code == "001") failures_.noInput = true;
        if (code == "002") failures_.bundleSize = true;
        // A Periodicals sort that ends with "003" sets `failed` alone.
        if (code == "003" && kind != kPeriodical) failures_.noEcr = true;
        return;
    }
    sortResult_.clear();
    MailClass.SetValue("  ");
    ArchiveAll(kind);
}

bool TPostalSortThread::WriteInput(int kind)
{
    if (kind == kPeriodical) return WritePeriodicalSortInput(true);
    return WriteMarketingSortInput(kind == kMarketingNewspaper);
}

void TPostalSortThread::ArchiveAll(int kind)
{
    // Without an archive callback nothing is archived, and this does not count as a failure.
    if (!ArchiveOutput) return;
    const std::string pm = "List.PostalSort.Standard.";
    bool placards = false;
    std::string prefix;
    switch (kind) {
    case kPeriodical:
        prefix = "Periodical Mail - NP ";
        placards = CloseIssueCache.periodicalPalletsEnabled || !Trim(Keys.S("List.PostalSort.Periodical.Pallet.Special")).empty() ||
                   CloseIssueCache.periodicalSacksOnPallets;
        break;
    case kMarketingNewspaper:
        prefix = "Marketing Mail - NP ";
        placards = CloseIssueCache.marketingBundlesOnPallets || !Trim(Keys.S(pm + "Pallet.Special")).empty() ||
                   CloseIssueCache.marketingSacksOnPallets;
        break;
    default:
        prefix = "Marketing Mail - Shpr ";
        placards = Keys.B(pm + "Pallet.Enabled") || !Trim(Keys.S(pm + "Pallet.Special")).empty();
        break;
    }
    for (const TArchiveStep& step : kArchiveSteps) {
        if (step.output == TSortOutput::PalletPlacards && !placards) continue;
        if (OnProgressStep) OnProgressStep(prefix + step.name);
        // A negative result sets both the general flag and the one of this output, and the loop
        // goes on, so the later outputs are still archived.
        if (ArchiveOutput(*this, *engine_, step.output) < 0) failures_.failed = failures_.*step.flag = true;
    }
}

// Static, because the engine takes a plain function and a context pointer; the context is the
// `this` given in RunOneSort. A null text becomes empty, since a std::string must not be built
// from null.
void TPostalSortThread::EngineProgress(void* context, const char* stepText)
{
    auto* thread = static_cast<TPostalSortThread*>(context);
    if (thread->OnInformation) thread->OnInformation(stepText ? stepText : "");
}

// The mirror gets the line before the engine sees it, so it also shows lines the engine refused. A
// refusal only warns, and the writing goes on.
void TPostalSortThread::Option(const std::string& line)
{
    mirror_.push_back(line);
    if (engine_->AddOptionLine(line.c_str()) < 0) Warn("The sort did not take the option line \"" + line + "\": " + engine_->ResultText());
}

void TPostalSortThread::Record(const std::string& line)
{
    mirror_.push_back(line);
    if (engine_->AddAddressLine(line.c_str()) < 0) Warn("The sort did not take the address record \"" + line + "\": " + engine_->ResultText());
}

void TPostalSortThread::Progress(const std::string& text)
{
    if (OnInformation) OnInformation(text);
}

void TPostalSortThread::Warn(const std::string& text)
{
    if (OnWarning) OnWarning(text);
}

void TPostalSortThread::SaveMirror(const std::string& debugName, const std::string& testBedFile)
{
    // A failed save ends in a warning, so the other copy is still tried and OnLineMirror still
    // gets the lines.
    auto save = [this](const std::string& file) {
        try {
            SaveStringsToFile(mirror_, file);
        } catch (const std::exception&) {
            Warn("Unable to save the sort input as " + file);
        }
    };
    if (!DebugFolder.empty()) save(DebugFolder + "/" + debugName);
    if (!testBedFile.empty()) save(testBedFile);
    if (OnLineMirror) OnLineMirror(mirror_);
}
