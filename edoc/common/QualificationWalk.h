// The walk both classes' qualification reports share: the sort-table records
// of a mailing grouped by group key, each group one detail message (after one
// summary message for the mailing) that describes the group's document
// versions, its containers and their container details. What a class reads
// from the records and sends besides is left to its own report.
#pragma once

#include "edoc/session/TpdgMXEP.h"

#include <string>
#include <utility>
#include <vector>

namespace edoc {

enum class TEDocClass { Periodicals, Marketing };

// The group key before the first group: no record has it.
inline const std::string kNoGroup = "\x01 no group";

struct TContainerRecord {
    std::string PhysicalEntryZip, CarrierRoute, DisplayName, Type, ID, DestinationZip, EntryType, EntryZip,
        SortationLevel, MailOwnerCRID, MailingDate, Barcode, EInduction, EntryLocaleKey;
};

struct TDetailRecord {
    std::string EntryDiscountType, RateLevel, Zip, CarrierRoute, InOutCounty, ServiceLevel, VersionID, Zone, DetailID;
    int Pieces = 0, Copies = 0;
};

using TFieldList = std::vector<std::pair<const char*, std::string>>;

// The container's sortation level by the level code of its records (columns
// 24-27), whether the group has automation ("Af") records and whether it has
// others, and the container kind (column 33).
std::string ContainerSortationLevel(TEDocClass kind, const std::string& code, bool anyAuto, bool anyNonAuto,
                                    char containerKind);
// The ServiceLevelIndicator of a container detail opened by `line`.
std::string DetailServiceLevel(TEDocClass kind, const std::string& line, bool fullService, bool carrierRouteFlag);
// The container display name: the prefix of the container kind (column 33)
// before `number`, every blank after the first character a "0".
std::string ContainerDisplayName(char containerKind, const std::string& number);
// A document version record of VersionLines.
std::string DocumentVersionRecord(const std::string& groupKey, const std::string& weightLine, int copies, int pieces,
                                  const std::string& ownerCode);
// The first version record of `groupKey`; a missing one fails the step
// (`failed`) with a line in the command log.
const std::string* FindVersionRecord(TpdgMXEP& d, const std::string& groupKey, bool& failed);

class TQualificationWalk {
public:
    explicit TQualificationWalk(TpdgMXEP& dialog) : d_(dialog) {}
    virtual ~TQualificationWalk() = default;
    TQualificationWalk(const TQualificationWalk&) = delete;
    TQualificationWalk& operator=(const TQualificationWalk&) = delete;

    // Walks the records and sends the report; a group still open when the
    // walk ends (its "LASTZ" record carried the group's key) is sent too.
    void Run();

protected:
    // A record that is neither a sort-table nor a weight record.
    virtual void VisitHeader(const std::string& line) = 0;
    virtual TContainerRecord TakeContainer(const std::string& line) = 0;
    virtual TDetailRecord TakeDetail(const std::string& line) = 0;
    // The summary's form type: "PE" for Periodicals, "SM" for Marketing Mail.
    virtual const char* SummaryFormType() const = 0;
    // Fields a class adds to the summary after the common ones.
    virtual TFieldList SummaryExtraFields() const { return {}; }
    // The document versions of the current group, under documentVersionDataWithPermit.
    virtual void SendVersions() = 0;
    virtual TFieldList DetailFields(const TDetailRecord& r, const std::string& copies, const std::string& pieces) = 0;
    virtual bool SendsEInduction() const = 0;
    // The permit or publication of the summary's preparer.
    virtual void SendPreparerPermit() { d_.SendPermitBlock(); }

    TpdgMXEP& d_;
    std::string mailingDate_, preparedDate_, dmmSection_, groupKey_ = kNoGroup;
    std::size_t firstWeight_ = 0;
    int weightCount_ = 0;
    bool anyAuto_ = false, anyNonAuto_ = false;
    TDetailRecord detail_;

private:
    void Visit(std::size_t index);
    void CloseGroup();
    // The detail messages the walk sends: one per group of records.
    int DetailMessageCount() const;
    void OpenGroup(std::size_t index);
    void NewContainer(const std::string& line);
    void NewDetail(const std::string& line);
    void SendSummary(int messageCount, int versionBlocks);
    void SendSummaryFields(int messageCount, int versionBlocks);
    void SendDetailMessage(const std::string& lastMessage, int versionBlocks);
    void SendContainer(const TContainerRecord& c, int index);
    void SendDetail(const TDetailRecord& r, int container, int index);

    // A working record of a group: a container or one of its details.
    struct TWorkRecord {
        bool IsContainer = false;
        TContainerRecord Container;
        TDetailRecord Detail;
    };
    bool groupOpen_ = false, summarySent_ = false;
    int messageNumber_ = 0;
    int messageCount_ = -1;  // counted when the first group closes
    std::string containerID_, detailKey_;
    std::vector<TWorkRecord> work_;
};

}  // namespace edoc
