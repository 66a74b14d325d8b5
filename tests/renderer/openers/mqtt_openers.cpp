// The openers of the dialogs of dataserver/mqtt: Add Topic, Metric Defination and IOT
// Configuration. The pages of the data-server sheet and of the Add Broker sheet are shown in
// their sheets by the dialog test.

#include <map>
#include <memory>

#include "dataserver/config/broker_topics.h"
#include "dataserver/config/dataserver_config.h"
#include "dataserver/mqtt/iot_config_dlg.h"
#include "dataserver/mqtt/metric_definition_dlg.h"
#include "dataserver/mqtt/publish_topic_dlg.h"
#include "tests/renderer/openers/openers.h"

namespace rendered {
namespace {

std::map<unsigned, Opener> Openers() {
  return {
      {dataserver_ids::kPublishTopicDialog,
       [] {
         auto config = std::make_unique<CDataServerConfig>();
         FillDataServerConfig(*config, DataServerModeMqtt);
         CAddPublishTopicDlg dialog(ModelRef{nullptr}, TagDatabaseRef{nullptr}, nullptr);
         dialog.m_strCaption = "Modify Topic";
         dialog.m_brokerNames = PublishingBrokerNames(*config);
         dialog.m_pTables = config.get();
         dialog.m_record = config->m_publishTopics[0];
         dialog.DoModal();
       }},
      {dataserver_ids::kMetricDefinitionDialog,
       [] {
         CMetricDefinitionDlg dialog(ModelRef{nullptr}, TagDatabaseRef{nullptr}, nullptr);
         dialog.m_byBrokerType = 1;
         dialog.m_strRegister = "#R3.160#";
         dialog.m_strDataType = "DINT";
         dialog.m_strArraySize = "4";
         dialog.m_bEditMode = true;
         dialog.DoModal();
       }},
      {dataserver_ids::kIotConfigurationDialog,
       [] {
         CIotConfigurationDlg dialog(nullptr);
         dialog.m_nHierarchy = CIotConfigurationDlg::kDevice;
         dialog.m_strDeviceId = "Line4-Filler";
         dialog.DoModal();
       }},
  };
}

const OpenerTable kRegistered(Openers());

}  // namespace
}  // namespace rendered
