#pragma once

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "messages/cellular/modem_records.h"
#include "messages/common/list_columns.h"
#include "platform/ui/dialog.h"

// The "Modem Initialization Settings" dialog (resource 511): how the controller initialises the
// modem at start-up, and for a user script the script and the register block that reports its
// progress. It edits a working record that its opener fills before DoModal and reads after IDOK.
class CModemInitDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 511 };

  CModemInitDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent);
  CModemInitDlg(const CModemInitDlg&) = delete;
  CModemInitDlg& operator=(const CModemInitDlg&) = delete;

  // The type chosen decides which controls take part.
  void UpdateControls() override;

  ModemInitRecord m_Record;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  bool PreTranslateMessage(MSG* msg) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnTypeChanged();
  // The type chosen, or the stored one while the list shows none of its items.
  int32_t ChosenType() const;

  RegisterSelector m_statusSelector;
  CEdit m_editScript;
  CComboBox m_comboType;
};

// How a confirmed run of the modem-initialisation dialog changed the initialisation type: to
// "Internal Modem Initialization" (1), or from it to another type.
struct InitTypeChange {
  bool to1 = false;
  bool from1 = false;
};

// The modem-initialisation edit of an opener (the Mobile Data or the SMS Configuration dialog).
// The caller passes its working record, which the dialog edits a copy of, and the change flags
// it keeps for its later COM port dialog. On OK the record takes the copy back, `change` is set
// from the types before and after, and the result is true; on Cancel nothing changes.
bool RunModemInitEdit(ModemInitRecord& working, InitTypeChange& change, ModelRef model,
                      TagDatabaseRef tagDatabase);
