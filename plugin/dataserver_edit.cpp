#include "plugin/dataserver_edit.h"

#include "dataserver/mqtt/broker_connection_dlg.h"
#include "dataserver/mqtt/topic_configuration_dlg.h"
#include "dataserver/push/push_pages.h"
#include "plugin/storage.h"

namespace {

// The sheet's pages from the rooms that build them: Push Data (Device, Server, Data) and MQTT
// (Broker Connection, Topic Configuration). A page not set here leaves its part of the
// configuration as it was.
DataServerPages MakeDataServerPages(ModelRef model, TagDatabaseRef tagDatabase) {
  DataServerPages pages;
  AddPushDataPages(pages, model, tagDatabase);
  pages.broker = std::make_unique<CAddBrokerDlg>(model, tagDatabase);
  pages.topic = std::make_unique<CAddPublisherDlg>(model, tagDatabase);
  return pages;
}

}  // namespace

int RunDataServerEdit(CTelvaneStorage& storage, const DataServerEditInputs& inputs) {
  const int changed = EditDataServer(*storage.m_DataServer, inputs,
                                     MakeDataServerPages(inputs.model, inputs.tagDatabase));
  if (changed) storage.m_bModified = 1;
  return changed;
}
