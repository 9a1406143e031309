// The steps both classes send alike, each told which class it sends for.
#pragma once

#include "edoc/common/QualificationWalk.h"

namespace edoc {

// One BundleDetailCreateRequest per group of sort-table records; sets BundleFailed.
void SendBundleDetail(TpdgMXEP& d, TEDocClass kind);
// The MailPieceCreateRequest messages over the label lines; sets MailPieceFailed.
void SendMailPieces(TpdgMXEP& d, TEDocClass kind);

}  // namespace edoc
