/*
 * Keeps the directory in a vector and guards access by int index.
 */
#include "messages/sms/sms_contacts.h"

#include <stdexcept>

SmsContact CSmsContactArray::GetAt(int i) const {
  // A negative index turns into a huge size_t, so at() rejects it too.
  return m_contacts.at(static_cast<size_t>(i));
}

int CSmsContactArray::Add(const SmsContact& contact) {
  m_contacts.push_back(contact);
  return GetSize() - 1;
}

void CSmsContactArray::SetAt(int i, const SmsContact& contact) {
  m_contacts.at(static_cast<size_t>(i)) = contact;
}

void CSmsContactArray::SetSize(int count) {
  m_contacts.resize(count > 0 ? static_cast<size_t>(count) : 0);
}

void CSmsContactArray::RemoveAt(int i) {
  // erase checks no range itself, so the index is tested first.
  if (i < 0 || i >= GetSize()) throw std::out_of_range("CSmsContactArray::RemoveAt");
  m_contacts.erase(m_contacts.begin() + i);
}
