// The Intelligent Mail tray tags (TVxPostalSort::GetSackLabelLine): one
// im-tray-tag element for every labelled sack and tray in print order, and
// an unofficial tag for each container without a label when the list shows
// the bundles outside containers.
#pragma once

#include <string>
#include <vector>

#include "presort/core/VxPresortContext.h"

// Appends the document's lines to `lines`. Raises EVxException when the
// options hold no statement record of the mail class.
void BuildTrayTags(TVxPresortContext& ctx, std::vector<std::string>& lines);
