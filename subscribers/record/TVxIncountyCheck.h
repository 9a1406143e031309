// TVxIncountyCheck: whether an address lies in the publication's county, by
// the presort engine's postal tables and the list's in-county options,
// without running a sort. The subscriber screen makes one when its frames
// load and closes it when they unload.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TVxPostalSort;

class TVxIncountyCheck {
public:
    // What the check is loaded from: the entry ZIP, the extra in-county
    // ZIPs as configured ("12345,23456"), and the list's postal exception
    // rows (POSTAL_EXCEPTION_ID, DATUM or none).
    struct TSettings {
        std::string EntryZip;
        std::string InCountyZips;
        std::vector<std::pair<int, std::optional<std::string>>> Exceptions;
    };

    // Loads from the open list: List.PostalSort.POE.ZIP,
    // List.PostalSort.InCountyZIPs and TBL_POSTAL_EXCEPTION_DATA.
    TVxIncountyCheck();
    // Loads from the given settings (postal tables of `dataFolder`, or the
    // configured postal data folder when empty).
    explicit TVxIncountyCheck(const TSettings& settings, const std::string& dataFolder = {});
    ~TVxIncountyCheck();
    TVxIncountyCheck(const TVxIncountyCheck&) = delete;
    TVxIncountyCheck& operator=(const TVxIncountyCheck&) = delete;

    bool IsInCounty(const std::string& state, const std::string& zip, int countyCode);
    // Frees the engine; the check answers false afterwards.
    void Close();

    // The settings of the open list.
    static TSettings ListSettings();

private:
    void Load(const TSettings& settings);

    std::unique_ptr<TVxPostalSort> engine_;
    std::string entryZip_;
};
