#pragma once

#include <memory>

#include "core/host_refs.h"
#include "platform/framework/cstring.h"

class CWnd;

// A register selector of a data-server page or dialog: the selector library's handle, owned, and
// the calls the pages make on it with references as the plug-in's texts.
class PageSelector {
 public:
  PageSelector();

  // Puts the selector over its placeholder edit with the reference to show. The width is the
  // register width the field takes; a field that may stay empty takes no register; a length
  // above 0 lets the field take a typed text.
  struct Setup {
    int widthBits = 16;
    bool mayStayEmpty = false;
    unsigned textLength = 0;
  };
  void Initialise(CWnd* window, ModelRef model, TagDatabaseRef tagDatabase, const Setup& setup,
                  const CString& reference, int placeholderId);
  // Nonzero when the entry is acceptable; otherwise the selector has told the user and taken the
  // focus. Quietly: the user is not told.
  bool Validate();
  bool ValidateQuietly();
  CString Reference() const;
  CString Text() const;
  void SetReference(const CString& reference);
  void SetText(const CString& text);
  void SetFocus();
  void Show(bool show);
  void Enable(bool enable);
  void* get() const { return m_handle.get(); }

 private:
  struct Destroy {
    void operator()(void* selector) const;
  };
  std::unique_ptr<void, Destroy> m_handle;
};
