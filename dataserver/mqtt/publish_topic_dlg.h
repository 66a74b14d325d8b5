#pragma once

#include <cstdint>
#include <vector>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "dataserver/config/dataserver_config.h"
#include "dataserver/mqtt/metric_definition_dlg.h"
#include "dataserver/mqtt/topic_dialog_ids.h"
#include "platform/ui/dialog.h"

// The publish-topic dialog, "Add Topic" or "Modify Topic": the topic's broker, its text, QoS
// and retained flag, when the controller publishes it, and the registers (Generic broker) or
// Sparkplug B metrics (any other broker type) it carries. It edits m_record, which its caller
// fills before DoModal and reads after IDOK.
class CAddPublishTopicDlg : public CDialog {
 public:
  enum { IDD = dataserver_ids::kPublishTopicDialog };
  static constexpr int kMaxTopicsPerBroker = 64;
  static constexpr int kMaxTopicLength = 255;
  static constexpr uint32_t kMaxPeriod = 3600;

  CAddPublishTopicDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent);

  // The window opens with the caption set.
  intptr_t DoModal() override;

  // Set by the caller: the caption, the brokers offered, the tables their types and topic
  // counts come from (none: every broker type is 0), and for a modified topic the broker it
  // had, whose count already holds it.
  CString m_strCaption = "Add Topic";
  std::vector<CString> m_brokerNames;
  const CDataServerConfig* m_pTables = nullptr;
  CString m_strOriginalBroker;
  PublishTopicRecord m_record;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnPeriodic();
  void OnTriggerRegister();
  void OnChangeOfState();
  void OnChangeOfValue();
  void OnConfig();
  void OnAddRegister();
  void OnEditRegister();
  void OnDeleteRegister();
  void OnDeleteAllRegisters();
  void OnRegisterDoubleClick(NMHDR* header, LRESULT* result);
  void OnSelchangeBroker();
  void OnPublish();
  void OnSubscribe();
  void OnAutofill() {}

  void LoadFromRecord();
  void StoreToRecord();
  uint8_t GetSelectedBrokerType();
  // The item of the broker named exactly so; -1 when the list does not offer it. A topic's
  // broker index counts every broker of the table, the list only those that publish, so an
  // existing topic finds its broker by name.
  int BrokerItem(const CString& name) const;
  // Checks the update type's button, clears the others and enables what it uses.
  void ApplyUpdateType(int updateType);
  void RefreshRegisterList();
  // The text of an entry's register in the list and in its name.
  CString RegisterName(const CString& reference, const CString& dataType, bool record) const;
  void AppendRow(const TopicRegisterEntry& entry);
  void SetListButtons(bool metrics);

  ModelRef m_model;
  TagDatabaseRef m_tagDatabase;
  RegisterSelector m_triggerSelector;
  RegisterSelector m_changeOfStateSelector;
  RegisterSelector m_changeOfValueSelector;
  CTopicRegisterList m_registers;
  CListCtrl m_list;
  CComboBox m_brokers;
  CComboBox m_dataFormats;
  CSpinButtonCtrl m_qosSpin;

  uint8_t m_byBrokerType = 0;
  uint8_t m_byTopicType = 1;
  int32_t m_nHierarchy = 1;
  CString m_strDeviceId;
  uint8_t m_byQos = 0;
  CString m_strTopic;
  int m_bRetained = 1;
  int32_t m_nUpdateType = 0;
  unsigned m_nPeriod = 0;
  int m_nDeadBandLow = 0;
  int m_nDeadBandHigh = 0;
  int m_nBrokerIndex = 0;
  CString m_strBrokerName = " ";
  int32_t m_nDataFormat = 0;
  CString m_strDataFormat;
  int m_bAutofill = 1;
  int m_bTimeDate = 0;
  CString m_strTrigger = kNoRegister;
  CString m_strChangeOfState = kNoRegister;
  CString m_strChangeOfValue = kNoRegister;
};

// The reference of the register after `reference` for an entry of that many bits: a register's
// index, or a tag's element offset, advanced by the width. A literal text or no register stays.
CString NextRegisterOfRange(const CString& reference, int widthBits);
