#pragma once

#include <memory>

#include "core/host_refs.h"
#include "platform/framework/cstring.h"
#include "platform/widgetkit/widgetkit.h"

// A register selector of a dialog or page, owned by it: the selector library's control in which
// the user names a register, a tag or, where the field takes one, a text, with references as the
// plug-in's texts. It is made with its dialog and destroyed with it; Initialise puts it over its
// placeholder once the dialog's window is there.
class RegisterSelector {
 public:
  using Setup = RegisterSelectorSetup;

  RegisterSelector();
  RegisterSelector(const RegisterSelector&) = delete;
  RegisterSelector& operator=(const RegisterSelector&) = delete;

  // Shows the reference in place of the dialog's placeholder control.
  void Initialise(CWnd* dialog, ModelRef model, TagDatabaseRef tagDatabase,
                  const CString& reference, int placeholderId, const Setup& setup);
  void SetInputType(RegisterSelectorInput input);
  void ChangeWidth(int widthBits);
  void SetDataFilter(uint32_t dataFilter);

  // Whether the entry is acceptable. On a refusal the selector has told the user why (unless its
  // messages are suppressed) and taken the focus. ValidateRegisters is the extended check, for an
  // entry that is to cover that many registers; ValidateWidth checks by a width of its own
  // instead of the width and filter set up.
  [[nodiscard]] bool Validate();
  [[nodiscard]] bool ValidateRegisters(int registers = 1);
  [[nodiscard]] bool ValidateWidth(int widthBits);
  // Validate without the selector's own message: the caller tells the user.
  [[nodiscard]] bool ValidateQuietly();
  // Keeps the selector from telling the user why it refuses an entry, until called with false.
  void SuppressMessages(bool suppress);

  // The entry as a register reference ("#R0.0#" for none), and as typed.
  CString Reference() const;
  CString Text() const;
  // How many registers the entry covers (0 for none, a text or an entry it cannot read).
  int Range() const;
  void SetReference(const CString& reference);
  void SetText(const CString& text);
  void SetFocus();
  void Show(bool show);
  void Enable(bool enable);

 private:
  struct Destroy {
    void operator()(void* selector) const;
  };
  void* Handle() const { return m_handle.get(); }

  std::unique_ptr<void, Destroy> m_handle;
};

// Fields that take registers of one width and neither texts nor constants.
inline constexpr RegisterSelector::Setup kOneBitField{.widthBits = 1, .dataFilter = kBitRegisters};
inline constexpr RegisterSelector::Setup k8BitField{.widthBits = 8, .dataFilter = kByteRegisters};
inline constexpr RegisterSelector::Setup k16BitField{.widthBits = 16,
                                                     .dataFilter = k16BitRegisters};
inline constexpr RegisterSelector::Setup k32BitField{.widthBits = 32,
                                                     .dataFilter = k32BitRegisters};

// The same field, which may also stay empty (no register).
constexpr RegisterSelector::Setup MayStayEmpty(RegisterSelector::Setup setup) {
  setup.mayStayEmpty = true;
  return setup;
}
