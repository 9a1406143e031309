// The second configuration tree: the list set-up, the import from the
// older product and PS Form 3526 work on a list's configuration through a
// configuration service of their own. The tree has every key of the
// program's tree (but no time-stamp accessors) and the fourteen stored
// presort limits beside the calculated ones.
//
// Setting one up (TListConfigSession does these steps):
//   1. a new TvxConfig on the program's engine and exchange variable;
//   2. SetSchema(<program folder>/vxConfig.xml);
//   3. AddEngine("winreg", "User", "HKCU", path), AddEngine("winreg", "Machine", "HKLM", path);
//   4. a TutListConfigRootNode over it, stored in ListConfigTree;
//   5. AddEngine("fdbreg", "List", "", "");
//   6. ChangeDatabase("List", <open list's database>, User.Multiuser.User, User.Multiuser.Password).
// One second tree is in use at a time; its creator frees the root, clears
// ListConfigTree, then frees the service.
#pragma once

#include <memory>
#include <shared_mutex>
#include <string>

#include "foundation/config/utListConfigNodes.h"

class TVxPythonEngine;
class TVxPythonVar;

namespace utListConfig {

class TutListConfigRootNode : public TConfigNode {
public:
    // Builds every node and key object with the service; asks it nothing.
    explicit TutListConfigRootNode(TvxConfig* config);

    std::shared_mutex& TreeLock() const { return lock_; }
    void VisitChildren(const TConfigTreeVisitor& visitor) const;

private:
    mutable std::shared_mutex lock_;

public:
    TutListConfig_List_Node List;
    TutListConfig_Machine_Node Machine;
    TutListConfig_User_Node User;
};

}  // namespace utListConfig

using utListConfig::TutListConfigRootNode;

// The root of the second tree in use; every key accessor of a second tree
// takes the lock of the root held here at the moment of the access.
extern TutListConfigRootNode* ListConfigTree;

// A second tree with its own service, set up as above, bound to the list
// database `databaseName`; taken down in reverse order when it ends.
class TListConfigSession {
public:
    static constexpr const char* kRegistryPath = "SOFTWARE\\Vextorial\\Roriravidev\\";

    TListConfigSession(TVxPythonEngine& engine, TVxPythonVar& exchange, const std::string& schemaFile,
                       const std::string& databaseName, const std::string& registryPath = kRegistryPath);
    ~TListConfigSession();
    TListConfigSession(const TListConfigSession&) = delete;
    TListConfigSession& operator=(const TListConfigSession&) = delete;

    TutListConfigRootNode& Tree() const { return *root_; }
    TvxConfig& Config() const { return *config_; }

private:
    void TakeDown();

    std::unique_ptr<TvxConfig> config_;
    std::unique_ptr<TutListConfigRootNode> root_;
};
