#pragma once

#include "core/host_refs.h"
#include "dataserver/config/dataserver_page.h"

// The Push Data pages of the data-server sheet: Device, Server and Data, the Data page reading
// the other two.
void AddPushDataPages(DataServerPages& pages, ModelRef model, TagDatabaseRef tagDatabase);
