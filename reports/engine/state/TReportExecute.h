// TReportExecute: the run record of the report engine, one per process
// (ReportExecute). It holds what the definitions and the catalog share, the
// interpreter's state (position, stacks, registers, mode flags, the line
// being composed, the program tables), the options of the run and the label
// state the print-job writers keep between lines. Every table has a fixed
// size; nothing is allocated per token or record.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

constexpr int kReportStackDepth = 500;
constexpr int kReportTableSize = 255;  // literals, label names
constexpr int kReportLineLength = 255;
constexpr int kLabelRowCount = 26;

// A stack of token positions: Repeat, While or Link.
struct TReportPositionStack {
    std::array<std::uint16_t, kReportStackDepth> Items {};
    int Depth = 0;
};

// One operand: where its value lives and its type (for a relation the
// operator's number, for a file the file number).
struct TReportOperand {
    std::uint8_t* Address = nullptr;
    int Type = 0;
    // Characters a text field holds.
    int Capacity = 0;
};

struct TReportExecute {
    // The run is of the renewal-notice report: the renewal outputs take
    // some answers from the stored copy of report 2L.
    bool RenewalRun = false;
    // No message boxes (unattended callers).
    bool Quiet = false;
    // The reports of a calling routine run as a set (a close's reports): their
    // gatherings show no boxes, a report with nothing to print just ends.
    bool SetRun = false;
    // The reports folder, with its trailing "/", set by the catalog load.
    std::string ReportsFolder;
    // Category name padded to 30, a blank, the two-digit ID; sorted.
    TVxLines CategoryNames;
    // "0000" + category number + AlphaReportID, per catalog entry and flag.
    TVxLines CategoryMembers;

    // ---- the prepared program ----
    // Offset in the report image of the first command token.
    std::size_t TokenPointer = 0;
    // Offsets of the 150 print-line templates (0: the line is empty).
    std::array<std::size_t, 151> TemplateOffsets {};
    std::size_t PrintFieldsOffset = 0;
    int PrintFieldCount = 0;
    // "{...}" cells: their texts live in memory area 71.
    int StringLiteralCount = 0;
    // "[...]" names and the last token position of each label.
    std::array<std::string, kReportTableSize + 1> LabelNames {};
    int LabelNameCount = 0;
    std::array<std::uint16_t, kReportTableSize + 1> LabelTable {};
    // 50 marks, "x" at position f when the program names file f.
    std::string FilesUsed = std::string(50, ' ');
    // Which derived memory fields the program or the print fields read.
    bool UsesRmf6 = false, UsesRmf7 = false, UsesRmf9 = false, UsesRmf10 = false;
    bool UsesRmf63 = false, UsesRmf64 = false, UsesRmf65 = false, UsesRmf68 = false, UsesRmf77 = false;
    bool PrintCarrierRouteIDOnAllLabels = false;

    // ---- the interpreter ----
    std::uint16_t Position = 0;
    TReportOperand Operand1, Operand2, Operand3;
    int Subscript = 1;
    std::uint8_t TypePair = 0;
    int CharacterCount = 0;
    // The kind whose area and dictionary are selected.
    int CurrentKind = 0;
    TReportPositionStack RepeatStack, WhileStack, LinkStack;
    bool WhileCondition = false;
    bool Cancelled = false;
    // Halt ran: every loop and subroutine ends at the end of the program.
    bool Halted = false;
    bool CancelRequest = false;
    std::int32_t GetCount = 0;
    // Mode flags of the print commands.
    bool UpperCase = false, LargeLetters = false, Continuation = false, ContinuationClosing = false;
    bool LineComplete = true, CommaDelimited = false, QuotedLine = false, FormFeed = false;
    // The line being composed, and where the next value goes.
    std::string CurrentLine = std::string(kReportLineLength, ' ');
    int LinePosition = 1;
    std::array<std::string, kLabelRowCount> LabelRows {};
    int LabelRow = 1, LabelStartColumn = 0, RowPosition = 1;
    // Of the current renewal-notice record.
    int NoticeMessageType = 0;
    int NoticeNumber = 0;
    int NoticeTypeID = 0;
    // The rate loaded last counts its terms in weeks.
    bool RateTermInWeeks = false;

    // ---- record reading (Get, Get-rel) ----
    // The label lines (or archived text) of a print-text run, and the index
    // of the line read last (-1 before the first).
    TVxLines PrintTextLines;
    int PrintTextLineIndex = -1;
    // Text lines a gathering run left for the report's print-text input.
    std::optional<TVxLines> GatheredTextLines;
    // The newest archived postage information (kinds 19 and 23).
    TVxLines PostageInfoLines;
    // The gathered query moves to its next row at the end of this Get.
    bool AdvanceAfterGet = false;
    // Column 77 of the previous label line of the run.
    std::string PreviousLineMark;
    // The subscriber loaded last has a billing address.
    bool HasBillAddress = false;
    // The postal reports are of a newspaper presort (set by the close).
    bool NewspaperPresort = false;
    // Which carriers the gathered rows are.
    bool RackRows = false, DealerRows = false, ContractorRows = false, RouteRows = false;
    // SORT_KEY of the gathered row being printed.
    std::string SortKey;
    // Only part of the report prints: the print commands do nothing.
    bool PartialRun = false;

    // ---- options of the run ----
    std::string SetID;
    bool SecondRenewalRun = false;
    bool ArchiveMode = false;
    bool RoutineReport = false;
    std::string OutputReportID;
    std::string IssueDateText, LastIssueDateText;  // mm-dd-yyyy
    std::int32_t IssueDatePacked = 0, LastIssueDatePacked = 0;
    int TodayYear = 0, TodayMonth = 0, TodayDay = 0;
    bool IssueDatesGiven = false;
    std::string GivenIssueDate;
    // Left by the close of issue (mm/dd/yyyy).
    std::string NewspaperIssueDate;
    std::string ShopperMailingDate;
    std::string ReportTitleLine;
    std::string ArchiveReportType;
    double ArchiveCloseDate = 0;
    int CurrentArchiveRowID = 0;
    bool OutputRunActive = false;
    // CSV label options.
    bool CsvTextLabelDriver = false, AlwaysIncludeLineOfTravel = false, IncludeDataInRequestedColumn = false,
         ReplaceBreakWithBundleNumber = false;
    // Partial prints.
    bool RestartRun = false, OneLabelRun = false;
    std::int32_t RestartAt = -1, SubscriberID = -1;
    // Intelligent Mail.
    bool ImbPeriodical = false, ImbBarcodeEnabled = false, ImbOneCodeACS = false, ImbDestinationConfirm = false,
         ImbOriginConfirm = false;
    std::string ImbMailerID;
    bool BarcodeEcrPieces = false;

    // ---- the print job ----
    TVxLines PrintJobLines;
    std::string SiteText;
    std::int32_t ListID = 0;
    std::string ListFileName;
    bool EightLineLabels = false;
    std::string ReportInfoElement;
    // Label state of the writers between lines.
    int LabelCounter = 0;
    bool InsideSackTrayLabel = false;
    std::array<std::string, 8> SackTrayLines {};
    std::string PendingText;
    std::string PostalName, PostalAddress, PostalAddress2, PostalKey;
    bool HashLabel = false, LabelCountLabel = false;
    bool AddressAutomation = false;
    std::string TrackingCode;
    int DealerDecimalPlaces = 2;
    // Settings read at the start of a run.
    std::int32_t VacationPackRoute = 0;
    bool UseTaxDistricts = false;
    bool PrintEndorsementLine = false;

    // ---- what a gathering run hands the engine and reads of it ----
    // A form report's data document (first line names the form).
    std::optional<TVxLines> FormDataLines;
    // Records still to print; a gathering run starts it at 0.
    int RemainingRecords = 0;
    // Files of the report language the template uses, by file number.
    std::array<bool, 100> TemplateFilesUsed {};
    // The question sequence's step: 'N' go on, 'P' back to the questions.
    char RunStepMark = 'N';

    // ---- the runners ----
    // The report is of the paper (not the shopper) side.
    bool PaperFlag = false;
    // The archived statistics row a postage-statement gathering read (-1: none).
    std::int32_t ArchivedStatisticsID = -1;
    // List numbers 1..10000 the forms of the last form print job carry.
    std::array<bool, 10001> FormListNumbers {};
    // The renewal-notice gathering's windows (begin, end) for the notice
    // kinds R, S, C, N (three each) and G (the first only).
    struct TNoticeWindow {
        double Begin = 0, End = 0;
    };
    std::array<std::array<TNoticeWindow, 3>, 5> NoticeWindows {};
};

// The one run record of the process.
extern TReportExecute ReportExecute;
