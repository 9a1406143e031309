// TVxFBSavepoint: a point inside a transaction that one step's work can be
// undone back to while the work before it stays in the transaction. Made
// when the step begins; Release keeps the step's work, RollBack undoes it.
// A savepoint that ends with neither (an exception left the step) undoes
// the step's work.
//
//   TVxFBSavepoint step(db, tr, "VX_EARNED_INCOME");
//   if (RunStep() < 0) step.RollBack(); else step.Release();
#pragma once

#include <string>

class TVxFBDatabase;
class TVxFBTransaction;

class TVxFBSavepoint {
public:
    // `name`: letters, digits and "_", a letter first (EVxException
    // otherwise); the transaction is started when it is not active.
    TVxFBSavepoint(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& name);
    ~TVxFBSavepoint();
    TVxFBSavepoint(const TVxFBSavepoint&) = delete;
    TVxFBSavepoint& operator=(const TVxFBSavepoint&) = delete;

    void Release();
    void RollBack();

private:
    void Run(const std::string& statement);

    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    std::string name_;
    bool open_ = false;
};
