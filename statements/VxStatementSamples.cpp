// The statement texts of the sample mode, shared by the PS 3600 and PS 3602.
#include "statements/VxStatementRecords.h"

namespace statement {

// Overwrites the heading fields of a PS 3602 record in place with fixed texts. The marketing
// filler runs the common one first and then adds its own four fields, so a changed common text
// shows in both. Fields not assigned here keep what the record held.
void FillSampleStatementTexts(TVxUSPS3602Data& r) {
    r.MailingPostOffice = "1254";
    r.UnnamedText45 = "Dorvale Springs MI";
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        r.PermitHolderLines[i] = "Ph line " + n;
        r.MailingAgentLines[i] = "Mlr line " + n;
        r.MailOwnerLines[i] = "Lh line " + n;
    }
    r.PermitHolderPhone = "937 456 1234";
    r.MailingAgentPhone = "937 753 1234";
    r.SignerName = "Signature Person";
    r.SignerPhone = "937 357 1234";
    r.PermitHolderCaps = "937 456 4569";
    r.PermitHolderCrid = "0123456789";
    r.MailingAgentCrid = "9874563210";
    r.MailOwnerCrid = "0147258369";
    // Box 8 is cleared explicitly because the record may arrive with it marked.
    r.StatementBoxes[7] = true;
    r.StatementBoxes[8] = false;
    r.StatementBoxes[9] = true;
}

void FillMarketingSampleTexts(TVxUSPS3602Data& r) {
    FillSampleStatementTexts(r);
    r.UnnamedText19 = "R8458";
    r.UnnamedText672 = "x12345";
    r.PermitHolderNonprofitNumber = "PNP 78451269";
    r.MailOwnerNonprofitNumber = "MNP 987456321";
}

}  // namespace statement
