#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "dataserver/config/mqtt_records.h"
#include "dataserver/mqtt/topic_dialog_ids.h"
#include "platform/ui/dialog.h"

// Register widths of the entries of a topic: by a data type name (ignoring case), as the topic
// records them, and by the place of a type in the Metric Definition dialog's type list.
int RegisterWidthOfTypeName(const CString& typeName);
int RegisterWidthOfTypeIndex(int typeIndex);

// The entries of a publish topic while its dialog is open, in order; it owns its items.
class CTopicRegisterList {
 public:
  // The count is the decimal value of the count text, 0 for a text that is no number.
  void Add(const CString& reference, const CString& dataType, const CString& countText,
           const CString& name, uint8_t metricType, const CString& metricText);
  // A negative index is refused with "Nothing is selected to modify" / "... to delete".
  bool Modify(int index, const CString& reference, const CString& dataType,
              const CString& countText, const CString& name, uint8_t metricType,
              const CString& metricText);
  bool DeleteAt(int index);
  const TopicRegisterEntry& At(int index) const { return *m_items.at(static_cast<size_t>(index)); }
  int GetCount() const { return static_cast<int>(m_items.size()); }
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<std::unique_ptr<TopicRegisterEntry>> m_items;
};

// The "Metric Defination" dialog: one register or Sparkplug B metric of a topic, its register,
// data type, array size and metric type.
class CMetricDefinitionDlg : public CDialog {
 public:
  enum { IDD = dataserver_ids::kMetricDefinitionDialog };
  static constexpr uint8_t kNoMetricType = 0xFF;
  static constexpr int kMaxPrefix = 255;

  CMetricDefinitionDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent);

  // Set by the caller; read back after IDOK.
  uint8_t m_byBrokerType = kGenericBroker;
  CString m_strRegister = kNoRegister;
  uint8_t m_byMetricType = 1;
  int32_t m_nRangeCount = 0;  // registers the entry covers; 0 when the selector refused it
  bool m_bEditMode = false;
  CString m_strArraySize = "1";
  CString m_strPrefix;
  int m_nDataTypeIndex = 3;
  CString m_strDataType;
  CString m_strMetricText;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSelchangeDataType();
  void OnSelchangeMetricType();
  // The width badge, "xn" and the array size as an 8-bit type fixes them.
  void ShowWidth(int widthBits, const CString& typeName);
  void EnableArraySize(bool enable);

  ModelRef m_model;
  TagDatabaseRef m_tagDatabase;
  RegisterSelector m_selector;
  CComboBox m_dataType;
  CComboBox m_metricType;
};
