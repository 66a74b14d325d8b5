#pragma once

#include "platform/ui/controls.h"

// An editable combo box that completes what is typed with the first item that begins with it.
// The first Enter after a completion becomes a Down key posted to the box (so that the dialog
// does not close with it); the next Enter, or an Enter with nothing completed, goes on as usual.
// Delete and Backspace switch the completion off until the next key.
class CRegisterComboBox : public CComboBox {
 public:
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  void OnEditUpdate();

  bool m_bAutoComplete = true;
  bool m_bEnterHandled = false;
  bool m_bNoMatch = true;
};
