// The import from the older product, registered for start-up: the import
// dialog behind File > Import List from QPv2.
#pragma once

class TVxApplication;

void RegisterImportForms(TVxApplication& app);
