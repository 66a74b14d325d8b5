#pragma once

#include <vector>

#include "core/host_refs.h"
#include "core/message_records.h"
#include "core/register_selector.h"
#include "messages/editor/message_text_editor.h"
#include "platform/ui/dialog.h"

// The Message/EMail Configuration dialog (resource 515): one SMS or e-mail message, its trigger
// (send) or notify (receive) variable, its contact group, the acknowledge flag of receive
// messages, the subject and file attachment of e-mail messages, and the message text with its
// value fields. It works on a copy that its caller fills before DoModal and reads after IDOK.
class CMessageConfigDlg : public CDialog {
 public:
  enum { IDD = 515 };

  // kind: 0 SMS, any other value e-mail (2: an e-mail that may hold long texts); receiveMode:
  // nonzero for receive messages.
  CMessageConfigDlg(ModelRef model, TagDatabaseRef tagDatabase, const CMessageRecord& record,
                    int kind, int receiveMode, const std::vector<CString>& groupNames,
                    IoConfigurationRef ioConfiguration, CWnd* parent);

  CMessageRecord m_record;  // text, variable, group and value fields
  int m_bAck = 0;
  CString m_strSubject;
  int m_bAttachFile = 0;
  CString m_strAttachmentPath;
  int m_nAttachmentType = 2;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnInsertField();
  void OnInsertCharacter();
  void OnAttachFile();
  void OnTypeChanged();
  void EnableAttachment();
  void SelectGroup();
  bool IsLongText() const;
  // The code of the selected Type item, the attachment type when none is selected.
  int SelectedType() const;
  // The File Path edit's text is a path the chosen type takes; its message shown when not.
  [[nodiscard]] bool CheckAttachmentPath();

  ModelRef m_pModel;
  TagDatabaseRef m_pTagDatabase;
  IoConfigurationRef m_pIoConfiguration;
  int m_nKind;
  int m_nReceiveMode;
  std::vector<CString> m_groupNames;
  RegisterSelector m_selector;
  CMessageTextEditor m_editor;
};

// The file name of an attachment of a specified file (the part after the last backslash) as
// such an attachment must have it: 1 to 8 characters, a point, at most 3 characters after it.
[[nodiscard]] bool IsShortFileName(const CString& path);

// Runs the dialog on the data the record lists' Modify gives it; true after OK, with the edited
// values in the data.
bool RunMessageConfigDialog(MessageConfigDialogData& data, CWnd* parent);
