#pragma once

// The "Broker Connection" page of the MQTT configuration sheet: the configured brokers as a tree,
// the settings of the one chosen, and Add, Edit and Delete through the Add Broker sheet. The page
// edits the broker table and the publish topics of the sheet's working copy in place, so that
// every change keeps the topics on their brokers (dataserver/config/broker_topics.h) and the
// Topic Configuration page finds both tables as this page left them.

#include <memory>
#include <vector>

#include "core/host_refs.h"
#include "dataserver/config/dataserver_config.h"
#include "dataserver/config/dataserver_page.h"
#include "dataserver/mqtt/broker_dialog_ids.h"

// The working list of the brokers the page shows, in table order; it owns its records.
class CBrokerList {
 public:
  void Add(const BrokerSettings& broker, const BrokerWillSettings& will,
           const BrokerTlsSettings& tls);
  // A negative index is refused with "Nothing is selected to modify" / "... to delete".
  bool Modify(int index, const BrokerSettings& broker, const BrokerWillSettings& will,
              const BrokerTlsSettings& tls);
  bool DeleteAt(int index);
  void GetBroker(int index, BrokerSettings& broker, BrokerWillSettings& will,
                 BrokerTlsSettings& tls) const;
  void RemoveAll() { m_nodes.clear(); }
  int GetCount() const { return static_cast<int>(m_nodes.size()); }
  const BrokerRecord& At(int index) const { return *m_nodes.at(static_cast<size_t>(index)); }
  // The details text of a broker: user name, the password masked, will topic and message,
  // keep-alive, clean session, address and port.
  CString FormatBrokerDetails(int index, ModelRef model, TagDatabaseRef tagDatabase) const;

 private:
  std::vector<std::unique_ptr<BrokerRecord>> m_nodes;
};

// How the details show a broker address: a tag by its name, an IP address held as a constant as
// "a.b.c.d" (its value read as an unsigned 32-bit number), anything else as its display text.
CString BrokerAddressText(const CString& address, ModelRef model, TagDatabaseRef tagDatabase);

class CAddBrokerDlg;

// The tree of the page: "Broker Connections" with one item per broker, in list order.
class CBrokerTreeCtrl : public CTreeCtrl {
 public:
  explicit CBrokerTreeCtrl(CAddBrokerDlg& page) : m_page(page) {}

  // The items anew; the broker at `select` (-1: none) chosen.
  void RebuildTree(int select);
  // The position of the chosen broker; -1 for none or the root.
  int SelectedBroker() const;
  bool RootSelected() const;

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSelChanged(NMHDR* header, LRESULT* result);

  CAddBrokerDlg& m_page;
};

class CAddBrokerDlg : public CDataServerPage {
 public:
  enum { IDD = dataserver_ids::kBrokerConnectionPage };

  CAddBrokerDlg(ModelRef model, TagDatabaseRef tagDatabase);
  ~CAddBrokerDlg() override;

  // The configuration whose broker and topic tables the page edits: the working copy of the
  // data-server sheet it is in, unless another is given before the page opens.
  void SetTables(CDataServerConfig* tables) { m_pTables = tables; }
  // The tables are edited in place: nothing to load; storing brings the topics in step.
  void LoadFrom(const CDataServerConfig& /*working*/, uint64_t /*deviceMac*/) override {}
  void StoreTo(CDataServerConfig& working) const override;

  void ShowBrokerDetails(int index);
  const CBrokerList& GetBrokerList() const { return m_list; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool OnKillActive() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnAdd();
  void OnEdit();
  void OnDelete();
  void OnTreeDoubleClick(NMHDR* header, LRESULT* result);
  // The list as the table holds it.
  void LoadList();

  ModelRef m_pModel;
  TagDatabaseRef m_pTagDatabase;
  CDataServerConfig* m_pTables = nullptr;
  CBrokerList m_list;
  CBrokerTreeCtrl m_tree;
};
