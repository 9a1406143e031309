// The CASS status as the address editors show it: a 16 x 16 picture from
// the program folder and a word ("Override", "Good", "No DPV", "Bad").
#pragma once

#include <string>

class QLabel;
class TVxFBDataSet;

void ShowCassStatusImage(int status, QLabel* picture, QLabel* word);
// The status of prefix + CASS_STATUS of the row (0 without a dataset).
void ShowCassStatus(TVxFBDataSet* dataSet, const std::string& prefix, QLabel* picture, QLabel* word);
// Resets the address's CASS data after an edit (see ResetCassFields) and
// shows "Bad"; nothing for a closed dataset.
void ResetCassStatus(TVxFBDataSet& dataSet, const std::string& prefix, QLabel* picture, QLabel* word);
