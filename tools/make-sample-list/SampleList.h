// MakeSampleList: a new list restored from the template listmeta.zcb with
// `count` subscribers of made-up names and addresses, the same for the same
// seed, living at the ZIPs of the postal tables. Each pays by the list's
// subscription rate 1 ("Standard": 6, 12 and 24 months) and has paid one
// year (54.00, 365 days) on its start date; rate 100 is the list's Autopay
// rate. Used by make-sample-list and the backup timing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct TSampleListOptions {
    std::string ListFile;       // the new list; must not exist
    std::string TemplateFile;   // listmeta.zcb
    int Count = 1000;
    std::uint32_t Seed = 1;
    // The postal tables whose ZIPs the subscribers get (the configured
    // postal data folder when empty); List.PostalSort.POE.ZIP is the first.
    std::string PostalDataFolder;
    // Called every 10 000 subscribers with the number written so far.
    std::function<void(int written)> OnProgress;
};

// Restores the list template into a new list; raises EVxException with the
// engine's reason when it cannot.
void RestoreListTemplate(const std::string& templateFile, const std::string& listFile);

// Raises EVxException when the list exists, the template cannot be
// restored or a row cannot be written; a list begun is then removed.
void MakeSampleList(const TSampleListOptions& options);
