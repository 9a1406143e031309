// A step's savepoint (see TVxFBSavepoint.h).
#include "platform/fb/TVxFBSavepoint.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <algorithm>
#include <cctype>

namespace {

// A savepoint's name stands in the statement as it is: letters, digits and
// "_", a letter first.
bool PlainName(const std::string& name)
{
    return !name.empty() && name.size() <= 63 && std::isalpha(static_cast<unsigned char>(name[0])) &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

TVxFBSavepoint::TVxFBSavepoint(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& name)
    : db_(db), tr_(tr), name_(name)
{
    if (!PlainName(name_)) throw EVxException("Invalid savepoint name: " + name_);
    Run("SAVEPOINT " + name_);
    open_ = true;
}

TVxFBSavepoint::~TVxFBSavepoint()
{
    if (!open_) return;
    try {
        RollBack();
    } catch (...) {
        // The step has already failed; its work goes with the transaction's rollback.
    }
}

void TVxFBSavepoint::Release()
{
    open_ = false;
    Run("RELEASE SAVEPOINT " + name_);
}

void TVxFBSavepoint::RollBack()
{
    open_ = false;
    Run("ROLLBACK TO SAVEPOINT " + name_);
    Run("RELEASE SAVEPOINT " + name_);
}

void TVxFBSavepoint::Run(const std::string& statement)
{
    TVxFBQuery q(db_, tr_);
    q.SetSQL(statement);
    q.ExecQuery();
}
