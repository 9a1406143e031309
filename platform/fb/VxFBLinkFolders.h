// The folders of the colon-free links of lists (see VxFBLocalName.h). A run
// killed while a list is open leaves its link behind; the program notes each
// folder a link is made in, so that its next start removes such leftovers.
#pragma once

#include <functional>
#include <string>

// Told the folder of each link before the link is made there.
void SetLocalLinkFolderObserver(std::function<void(const std::string& folder)> observer);
