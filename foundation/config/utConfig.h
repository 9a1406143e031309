// The typed configuration tree: the root TutConfigRootNode with its nodes
// List, Machine and User (the generated node classes hold one key object per
// configuration key), and ConfigTree, the process-wide reference to the
// program's one tree. Lock order: the tree lock first, the service's second.
#pragma once

#include <shared_mutex>

#include "foundation/config/TConfigType.h"
#include "foundation/config/utConfigNodes.h"

class TutConfigRootNode : public TConfigNode {
public:
    // Builds every node and key object with the service; asks it nothing.
    explicit TutConfigRootNode(TvxConfig* config);

    // The multi-reader, single-writer lock of every key access in the tree.
    std::shared_mutex& TreeLock() const { return lock_; }
    // Every node and key below the root, in schema order.
    void VisitChildren(const TConfigTreeVisitor& visitor) const;

private:
    mutable std::shared_mutex lock_;

public:
    TutConfig_List_Node List;
    TutConfig_Machine_Node Machine;
    TutConfig_User_Node User;
};

// Start-up stores the program's tree here and shutdown clears it; every key
// accessor takes the tree lock through it (a key object does not know its node).
extern TutConfigRootNode* ConfigTree;

