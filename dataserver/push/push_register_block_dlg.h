#pragma once

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "dataserver/push/push_dialog_ids.h"
#include "platform/ui/dialog.h"

// "Define Push Register Block" (resource 7171): the start register, the number of consecutive
// registers and the data type of one register block of a Push Data group. The caller sets the
// start register, the data type name and the count text before DoModal and reads them, and the
// data type index, after IDOK.
class CPushRegisterBlockDlg : public CDialog {
 public:
  enum { IDD = dataserver_ids::kPushRegisterBlockDialog };

  CPushRegisterBlockDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent);

  CString m_strStartRegister;
  CString m_strCount = "1";
  int m_nDataType = 3;
  // A name the list does not hold is kept as it is unless the user chooses a type.
  CString m_strDataType;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSelChangeDataType();
  // The picture, the count and "x n" for the type at index t (named typeName).
  void ShowTypeWidth(int t, const CString& typeName);

  ModelRef m_pModel;
  TagDatabaseRef m_pTagDatabase;
  RegisterSelector m_selector;
  bool m_bUnlistedType = false;
  int m_nCount = 1;
  CSpinButtonCtrl m_spin;
  CComboBox m_types;
};

// The register width in bits of a data type list index: BOOL 1; SINT, USINT, STRING 8; DINT,
// UDINT, REAL 32; every other index 16.
int DataTypeIndexToWidth(int index);
