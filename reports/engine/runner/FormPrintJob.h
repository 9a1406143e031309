// FormPrintJob: the printed lines of a USPS form report (PS 3600, 3541,
// 3602-R/N, 3526, CASS, PAVE, 8125) as a print job of form elements, each
// naming its form package below the program folder's forms/ and a data file
// formdata<n>.txt in the program's temporary folder with the form's data
// lines. The list numbers the forms carry are marked in FormListNumbers.
#pragma once

#include "foundation/text/VxStrUtil.h"

struct TReportExecute;

void WriteFormPrintJobXml(TReportExecute& exec, TVxLines& lines, bool fromArchive);
