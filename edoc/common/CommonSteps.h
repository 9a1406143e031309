// The steps both classes send alike, each told which class it sends for.
#pragma once

#include "edoc/common/QualificationWalk.h"

#include <string>

namespace edoc {

struct TGroupCounts;

// One BundleDetailCreateRequest per group of sort-table records; sets BundleFailed.
void SendBundleDetail(TpdgMXEP& d, TEDocClass kind);
// The MailPieceCreateRequest messages over the label lines; sets MailPieceFailed.
void SendMailPieces(TpdgMXEP& d, TEDocClass kind);
// The certification, container-count and document-version blocks of a
// statement request whose context root is `root` (e.g.
// "/request/createPostageStatement"), from the group's counts and its
// version record; the version block is left as the current context.
void SendStatementClosingBlocks(TpdgMXEP& d, const std::string& root, const TGroupCounts& counts,
                                const std::string& version);

}  // namespace edoc
