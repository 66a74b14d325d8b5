#pragma once

#include <optional>
#include <vector>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "messages/common/list_columns.h"
#include "messages/email/email_config.h"
#include "platform/ui/dialog.h"

// The "Email Directory" dialog (resource 6005): one address of the e-mail directory, its group
// (offered from the directory's groups, stored in capitals), the address (typed, or the
// registers that hold it through the selector) and a comment. Its caller sets the contact, the
// modify flag and the directory's group names before DoModal and reads the contact after IDOK.
class CEmailDirectoryDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 6005 };

  CEmailDirectoryDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent);
  CEmailDirectoryDlg(const CEmailDirectoryDlg&) = delete;
  CEmailDirectoryDlg& operator=(const CEmailDirectoryDlg&) = delete;

  EmailContact m_Contact;
  int m_bModify = 0;
  std::vector<CString> m_GroupNames;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  RegisterSelector m_addressSelector;
  CString m_strAddressRef;
  CString m_strGroup;
  CString m_strComment;
  CComboBox m_cbGroup;
};

// What the address dialog makes of a typed text with an "@": the literal address, or nothing
// when the "@" comes first or no "." follows it. Slashes and quotes round the text are dropped.
std::optional<CString> TypedEmailAddress(const CString& text);
