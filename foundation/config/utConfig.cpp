// The root of the configuration tree and the process-wide ConfigTree.
#include "foundation/config/utConfig.h"

// Builds the root of the configuration tree, handing one service to all its branches, and walks
// them for a visitor, which is told of each branch before the walk goes down into it.
TutConfigRootNode* ConfigTree = nullptr;

TutConfigRootNode::TutConfigRootNode(TvxConfig* config)
    : TConfigNode(config), List(config), Machine(config), User(config)
{
}

void TutConfigRootNode::VisitChildren(const TConfigTreeVisitor& visitor) const
{
    visitor.Node("List", List, TutConfig_List_Node::ChildCount);
    List.VisitChildren(visitor);
    visitor.Node("Machine", Machine, TutConfig_Machine_Node::ChildCount);
    Machine.VisitChildren(visitor);
    visitor.Node("User", User, TutConfig_User_Node::ChildCount);
    User.VisitChildren(visitor);
}
