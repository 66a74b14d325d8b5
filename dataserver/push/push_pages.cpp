/*
 * Creates the three pages and hands them to pages; moving a unique_ptr leaves its object in place,
 * so the references given to the Data page stay valid.
 */
#include "dataserver/push/push_pages.h"

#include <memory>

#include "dataserver/push/push_data_dlg.h"
#include "dataserver/push/push_device_dlg.h"
#include "dataserver/push/push_server_dlg.h"

void AddPushDataPages(DataServerPages& pages, ModelRef model, TagDatabaseRef tagDatabase) {
  auto device = std::make_unique<CPushDeviceDlg>(model, tagDatabase);
  auto server = std::make_unique<CPushServerDlg>(model, tagDatabase);
  pages.data = std::make_unique<CPushDataDlg>(model, tagDatabase, *device, *server);
  pages.device = std::move(device);
  pages.server = std::move(server);
}
