// The second configuration tree: its key accessors, its root, and the
// set-up and take-down of a second tree bound to the open list.
#include "foundation/config/utListConfig.h"

#include <mutex>

#include "foundation/config/TvxConfig.h"

// Holds the global root of the second configuration tree and runs the session that builds and
// frees it. A key accessor is given a function that finds the lock through ListConfigTree, not a
// lock of its own. The session therefore stores its root there before it reads the user and
// password keys, which it needs to bind the list database. Take-down goes backwards: database,
// global pointer, tree, service.
TutListConfigRootNode* ListConfigTree = nullptr;

namespace utListConfig {

namespace {

std::shared_mutex& ListTreeLock()
{
    TutListConfigRootNode* root = ListConfigTree;
    if (!root) throw EVxException("The list configuration tree is not available.");
    return root->TreeLock();
}

}  // namespace

// Hands over the function itself, not its result: while the root's constructor builds these keys,
// ListConfigTree does not point to that root yet.
TConfigType::TConfigType(TvxConfig* config, std::string key)
    : TConfigKeyAccess(config, std::move(key), ListTreeLock)
{
}

TutListConfigRootNode::TutListConfigRootNode(TvxConfig* config)
    : TConfigNode(config), List(config), Machine(config), User(config)
{
}

void TutListConfigRootNode::VisitChildren(const TConfigTreeVisitor& visitor) const
{
    visitor.Node("List", List, TutListConfig_List_Node::ChildCount);
    List.VisitChildren(visitor);
    visitor.Node("Machine", Machine, TutListConfig_Machine_Node::ChildCount);
    Machine.VisitChildren(visitor);
    visitor.Node("User", User, TutListConfig_User_Node::ChildCount);
    User.VisitChildren(visitor);
}

}  // namespace utListConfig

TListConfigSession::TListConfigSession(TVxPythonEngine& engine, TVxPythonVar& exchange, const std::string& schemaFile,
                                       const std::string& databaseName, const std::string& registryPath)
{
    config_ = std::make_unique<TvxConfig>(engine, exchange);
    try {
        config_->SetSchema(schemaFile);
        config_->AddEngine("winreg", "User", "HKCU", registryPath);
        config_->AddEngine("winreg", "Machine", "HKLM", registryPath);
        root_ = std::make_unique<TutListConfigRootNode>(config_.get());
        ListConfigTree = root_.get();
        config_->AddEngine("fdbreg", "List", "", "");
        const std::string user = root_->User.Multiuser.User.GetAsString();
        const std::string password = root_->User.Multiuser.Password.GetAsString();
        config_->ChangeDatabase("List", databaseName, user, password);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so without this call
        // ListConfigTree would keep pointing to a freed root.
        TakeDown();
        throw;
    }
}

TListConfigSession::~TListConfigSession() { TakeDown(); }

void TListConfigSession::TakeDown()
{
    // root_ is empty when set-up failed before the tree was built, and then the List engine was
    // not added either.
    if (config_ && root_) {
        try {
            // Lets go of the list database this service opened.
            config_->ChangeDatabase("List", "", "", "");
        } catch (...) {
            // The service goes in any case; its connection goes with it.
        }
    }
    // If another root has been stored here since, it stays in place.
    if (ListConfigTree == root_.get()) ListConfigTree = nullptr;
    // The nodes were built on the service's raw pointer, so they go before it.
    root_.reset();
    config_.reset();
}
