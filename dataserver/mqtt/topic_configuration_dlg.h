#pragma once

// The "Topic Configuration" page of the MQTT configuration sheet: the publish topics, each on
// its broker, added, modified and deleted through the publish-topic dialog. Like the Broker
// Connection page it edits the topic table of the sheet's working copy in place, so that each
// change ends with the brokers' topic counts and the topics' broker indexes in step
// (dataserver/config/broker_topics.h).

#include <memory>
#include <vector>

#include "core/host_refs.h"
#include "dataserver/config/dataserver_config.h"
#include "dataserver/config/dataserver_page.h"
#include "dataserver/mqtt/topic_dialog_ids.h"

// The working list of the publish topics, in table order; it owns its records.
class CPublishTopicList {
 public:
  void Add(const PublishTopicRecord& topic);
  // A negative index is refused with "Nothing is selected to modify" / "... to delete".
  bool Modify(int index, const PublishTopicRecord& topic);
  bool DeleteAt(int index);
  void GetAt(int index, PublishTopicRecord& topic) const;
  const PublishTopicRecord& At(int index) const { return *m_items.at(static_cast<size_t>(index)); }
  int GetCount() const { return static_cast<int>(m_items.size()); }
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<std::unique_ptr<PublishTopicRecord>> m_items;
};

class CAddPublisherDlg : public CDataServerPage {
 public:
  enum { IDD = dataserver_ids::kTopicConfigurationPage };

  CAddPublisherDlg(ModelRef model, TagDatabaseRef tagDatabase);
  ~CAddPublisherDlg() override;

  // The configuration whose topic table the page edits: the working copy of the data-server
  // sheet it is in, unless another is given before the page opens.
  void SetTables(CDataServerConfig* tables) { m_pTables = tables; }
  void LoadFrom(const CDataServerConfig& /*working*/, uint64_t /*deviceMac*/) override {}
  void StoreTo(CDataServerConfig& working) const override;

  const CPublishTopicList& GetTopicList() const { return m_list; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnAddTopic();
  void OnModifyTopic();
  void OnDeleteTopic();
  void OnListDoubleClick(NMHDR* header, LRESULT* result);

  // The list from the table, and the table from the list with the brokers' counts recounted.
  void LoadList();
  void StoreList();
  // One row per publish topic; each row carries its record's index.
  void FillRows();
  void SetRowTexts(int row, const PublishTopicRecord& topic, const char* topicType);
  // The record of the marked row; -1 for none.
  int MarkedRecord() const;

  ModelRef m_pModel;
  TagDatabaseRef m_pTagDatabase;
  CDataServerConfig* m_pTables = nullptr;
  CPublishTopicList m_list;
  CListCtrl m_topics;
};
