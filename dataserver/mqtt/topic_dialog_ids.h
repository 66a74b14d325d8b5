#pragma once

// The dialog resources of the MQTT publish topics, in the block 7100-7199 that the data-server
// dialogs share.
namespace dataserver_ids {

enum : unsigned {
  kTopicConfigurationPage = 7180,  // "Topic Configuration" of the MQTT configuration sheet
  kPublishTopicDialog = 7181,      // "Add Topic" / "Modify Topic"
  kMetricDefinitionDialog = 7182,  // "Metric Defination"
  kIotConfigurationDialog = 7183,  // "IOT Configuration"
};

}  // namespace dataserver_ids
