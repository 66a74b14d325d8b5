#pragma once

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "core/value_fields.h"
#include "platform/ui/dialog.h"

// The "Insert Value Field" dialog (resource 513): the register a value field shows, its width,
// display format, number of digits, decimal position, justification and zero filling. It edits
// m_Data, which its caller fills before DoModal and reads after IDOK; the field's place in the
// text is not its business.
class CInsertValueFieldDlg : public CDialog {
 public:
  enum { IDD = 513 };

  CInsertValueFieldDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent);
  CInsertValueFieldDlg(const CInsertValueFieldDlg&) = delete;
  CInsertValueFieldDlg& operator=(const CInsertValueFieldDlg&) = delete;

  ValueFieldData m_Data;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnWidthChanged();
  void OnFormatChanged();
  // The formats the width offers, with the width's own choice selected.
  void FillFormats(int widthCode);
  // The digits the field may show for the chosen width and format; with 1 bit chosen the digits
  // become 1.
  int MaxDigits();
  int SelectedWidth() const;
  CString SelectedFormat() const;
  void SetSpinRange(int spinId, int lower, int upper);
  // A refusal: the message with its string id, and the focus on the edit.
  void Refuse(unsigned stringId, const CString& text, int editId);

  ModelRef m_pModel;
  TagDatabaseRef m_pTagDatabase;
  RegisterSelector m_selector;
  int m_nDigits = 5;
  int m_nDecimalPosition = 0;
  int m_bFillZeroes = 0;
};

// Binds ValueFieldRecord::Edit to this dialog, once for the process: a value field's Edit then
// runs it with no parent on the field's data and takes the data back after OK.
void BindValueFieldEditor();
