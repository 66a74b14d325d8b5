#pragma once

#include <vector>

#include "core/register_ref.h"
#include "platform/framework/cstring.h"

// One contact of the SMS directory. Messages name groups, not contacts.
struct SmsContact {
  CString m_strPhone = kNoRegister;  // a register holding the number, or "$digits$"
  CString m_strGroup;
  CString m_strComment;
};

// The SMS directory, contacts held by value in directory order. An index outside the directory
// raises std::out_of_range.
class CSmsContactArray {
 public:
  SmsContact GetAt(int i) const;
  int Add(const SmsContact& contact);
  void SetAt(int i, const SmsContact& contact);
  // Grows with new contacts or shrinks; 0 empties the directory.
  void SetSize(int count);
  int GetSize() const { return static_cast<int>(m_contacts.size()); }
  void RemoveAt(int i);

 private:
  std::vector<SmsContact> m_contacts;
};
