#pragma once

#include <cstdint>
#include <vector>

#include "core/host_refs.h"
#include "messages/cellular/modem_init_dlg.h"
#include "messages/cellular/modem_records.h"
#include "platform/modeldb/model_database.h"
#include "platform/ui/dialog.h"

// What the target offers the serial port: its port names in order (port n is the n-th, from 1)
// and its port-layout code, which decides the modes each port takes.
struct ComPortChoices {
  std::vector<CString> ports;
  intptr_t layout = 0;
};

// The port names (capability 4300 their number, 4301 on their texts) and the port-layout code
// (capability 4401) through the capability function. The number is a byte, so at most 255; the
// names stop at the first one the target does not give, and each is read up to a bounded length.
// Without an answer the list is empty.
ComPortChoices CollectComPortChoices(GetDeviceCapabilitiesFn capabilities, ModelRef model);

// The initialisation type of the opener's working modem-initialisation record and how the last
// confirmed modem-initialisation dialog of the same opener changed it.
struct OpenerInitType {
  int32_t initType = 0;
  InitTypeChange change;
};

// The "SMS COM Port Configuration" dialog (resource 517): which of the target's ports talks to the
// modem or SMS device, and its line settings. It edits a working record that its opener fills
// before DoModal and reads after IDOK.
class CSmsComPortDlg : public CDialog {
 public:
  enum { IDD = 517 };

  CSmsComPortDlg(CWnd* parent, ComPortChoices choices, OpenerInitType opener);

  SerialPortRecord m_Record;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnPortChanged();
  void FillModeList();

  ComPortChoices m_choices;
  OpenerInitType m_opener;
  CComboBox m_comboPort;
  CComboBox m_comboBaud;
  CComboBox m_comboParity;
  CComboBox m_comboDataBits;
  CComboBox m_comboStopBits;
  CComboBox m_comboHandshake;
  CComboBox m_comboMode;
};

// The COM port edit of an opener (the Mobile Data or the SMS Configuration dialog). The caller
// passes its working serial-port record (the dialog edits a copy), what the target offers
// (CollectComPortChoices), the type and change flags of its working modem-initialisation record,
// and itself as parent. On OK the record takes the copy back and the result is true; on Cancel
// nothing changes.
bool RunSmsComPortEdit(SerialPortRecord& working, const ComPortChoices& choices,
                       const OpenerInitType& opener, CWnd* parent);
