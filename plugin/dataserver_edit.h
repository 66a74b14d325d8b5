#pragma once

#include "core/host_refs.h"
#include "dataserver/config/dataserver_sheet.h"

class CTelvaneStorage;

// The data-server edit on a storage, with every page the data server's rooms build: the sheet
// of dataserver/config runs with them, and the storage is marked modified when the edit changed
// its data-server section. 1 then, else 0.
int RunDataServerEdit(CTelvaneStorage& storage, const DataServerEditInputs& inputs);
