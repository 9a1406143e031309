// The print tests: fixed jobs sent through the print-job parser to the label
// or report engine, so a user sees whether the chosen printers and the print
// library work. With `wait` the progress dialog stays until the user closes it.
#pragma once

class QWidget;

bool PrintTestLabels(QWidget* owner, bool wait);
bool PrintTestReport(QWidget* owner, bool wait);
// The parser's error road; false when "test.xml" is missing from the
// current folder.
bool PrintTestXml(QWidget* owner, bool wait);
// The parser's progress, into the running print test's dialog.
void PrintTestProgress(int code, int argument);
