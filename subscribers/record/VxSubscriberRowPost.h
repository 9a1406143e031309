// Posting the subscriber row of the open screen into its transaction. The
// row is written optimistically (TPdmEditAddress): only the fields this user
// changed, and only while nobody else changed the row since it was read.
// When somebody did, nothing is written: the row is read again with this
// user's changes kept on top, a box says so, and the edit stays unsaved
// for the user to check and save again. When another user's transaction
// holds the row past the wait, a box says so and the edit stays unsaved.
// Nothing of either user is lost.
#pragma once

#include <string>
#include <vector>

class QWidget;
class TVxFBDataSet;

// True when posted (or nothing was left to post).
bool PostSubscriberRow(TVxFBDataSet& row, QWidget* owner = nullptr);

// The box's text; `both` names the fields the two users changed alike.
std::string SubscriberChangedText(const std::vector<std::string>& both);
