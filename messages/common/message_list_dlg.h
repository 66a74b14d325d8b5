#pragma once

#include <vector>

#include "core/host_refs.h"
#include "messages/common/list_columns.h"
#include "platform/ui/dialog.h"

// What the dialogs that list message templates (or the contacts of a directory) share: a report
// list with one row per message, Add, Modify and Delete, a limit that the messages of this list
// and of its twin list share, the Delete key in the list and Modify on a double click. The
// dialog of each kind of message says what its columns show and how a message is added and
// edited.
class CMessageListDlg : public CDialog, public CListColumns {
 public:
  struct ControlIds {
    int list;
    int add;
    int modify;
    int remove;
  };
  struct Column {
    unsigned header;  // string-table id
    int width;
  };

  // The messages of the twin list count against the shared limit.
  CMessageListDlg(unsigned dialogId, ControlIds ids, int otherCount, int sharedLimit,
                  ModelRef model, TagDatabaseRef tagDatabase, IoConfigurationRef ioConfiguration,
                  CWnd* parent, const std::vector<CString>& groupNames);

  void UpdateControls() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool PreTranslateMessage(MSG* msg) override;

  // The message map of a list dialog D: its Add handler, and the shared handlers on its other
  // controls.
  template <class D>
  MessageMap ListMessageMap(const ControlIds& ids, void (D::*onAdd)()) const {
    return MessageMapOf<D>(CDialog::GetMessageMap())
        .OnClicked(ids.add, onAdd)
        .OnClicked(ids.modify, &D::OnModify)
        .OnClicked(ids.remove, &D::OnDelete)
        .OnNotify(NM_CLICK, ids.list, &D::OnListClick)
        .OnNotify(NM_DBLCLK, ids.list, &D::OnListDoubleClick)
        .Build();
  }

  // The handlers the message map binds to the controls.
  void OnModify();
  void OnDelete();
  void OnListClick(NMHDR* header, LRESULT* result);
  void OnListDoubleClick(NMHDR* header, LRESULT* result);

  // All rows again, one per message in list order.
  void FillList();
  void AppendRow(int message);

  virtual std::vector<Column> Columns() const = 0;
  virtual std::vector<CString> RowTexts(int message) const = 0;
  virtual int MessageCount() const = 0;
  // Edits message i in the message dialog; true when the user confirmed.
  virtual bool ModifyMessage(int message) = 0;
  virtual void RemoveMessage(int message) = 0;

  IoConfigurationRef m_pIoConfiguration;
  std::vector<CString> m_GroupNames;
  CListCtrl m_list;
  // Whether the first row is selected when the dialog opens.
  bool m_bSelectFirstRow = true;

 private:
  ControlIds m_ids;
  int m_nOtherCount;
  int m_nSharedLimit;
};
