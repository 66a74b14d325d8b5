/*
 * Turns the two profile buttons into the mode the sheet works with. Each click handler reads the
 * buttons, derives m_nMode and passes it to SetMode, which changes the working copy and the set of
 * pages. The sheet pointer is borrowed and has to outlive the page.
 */
#include "dataserver/config/dataserver_transport_dlg.h"

#include "dataserver/config/dataserver_config.h"
#include "dataserver/config/dataserver_sheet.h"
#include "resources/dialog_resources.h"

using namespace dataserver_ids;

CDataServerTransportDlg::CDataServerTransportDlg(CDataServerPropertySheet* sheet)
    : CPropertyPage(LoadDialogResource(IDD)), m_pDataServerSheet(sheet) {}

const MessageMap* CDataServerTransportDlg::GetMessageMap() const {
  using D = CDataServerTransportDlg;
  static const MessageMap map = MessageMapOf<D>(CPropertyPage::GetMessageMap())
                                    .OnClicked(kGenericProfile, &D::OnGenericProfile)
                                    .OnClicked(kSparkplugProfile, &D::OnSparkplugProfile)
                                    .Build();
  return &map;
}

void CDataServerTransportDlg::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, kGenericProfile, m_nGenericState);
  DDX_Check(dx, kSparkplugProfile, m_nSparkplugState);
}

// Presets the buttons from m_nMode, which must therefore be set before the window is made; mode 2
// checks Sparkplug and clears the generic one.
bool CDataServerTransportDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  UpdateData(true);
  m_nGenericState = m_nMode == DataServerModePushData ? BST_CHECKED : BST_UNCHECKED;
  m_nSparkplugState = m_nMode == DataServerModeMqtt ? BST_CHECKED : BST_UNCHECKED;
  UpdateData(false);
  return true;
}

void CDataServerTransportDlg::OnSparkplugProfile() {
  UpdateData(true);
  // Left unchecked after a click, the button means Push Data.
  m_nMode = m_nSparkplugState == BST_CHECKED ? DataServerModeMqtt : DataServerModePushData;
  m_pDataServerSheet->SetMode(m_nMode);
  UpdateData(false);
}

void CDataServerTransportDlg::OnGenericProfile() {
  UpdateData(true);
  if (m_nGenericState != BST_CHECKED) return;
  m_nMode = DataServerModePushData;
  m_pDataServerSheet->SetMode(m_nMode);
}
