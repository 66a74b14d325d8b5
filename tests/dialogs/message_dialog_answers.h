#pragma once

// Stands in for the Message/EMail Configuration dialog in the tests of the message-list dialogs:
// each opening takes the next answer and is recorded.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "core/message_records.h"

class MessageDialogAnswers {
  using Answer = std::function<bool(MessageConfigDialogData&)>;

 public:
  MessageDialogAnswers()
      : m_previous(SetMessageConfigDialog([this](MessageConfigDialogData& data) {
          opened.push_back(data);
          if (m_answers.empty()) {
            ADD_FAILURE() << "the message dialog opened once too often";
            return false;
          }
          Answer answer = std::move(m_answers.front());
          m_answers.pop_front();
          return answer(data);
        })) {}
  ~MessageDialogAnswers() {
    SetMessageConfigDialog(std::move(m_previous));
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " message dialogs never opened";
  }
  MessageDialogAnswers(const MessageDialogAnswers&) = delete;
  MessageDialogAnswers& operator=(const MessageDialogAnswers&) = delete;

  // OK with this text, variable, group and acknowledge flag.
  void Confirm(const char* text, const char* variable, const char* group, int ack = 0,
               std::vector<ValueFieldRecord> fields = {}) {
    m_answers.push_back([=](MessageConfigDialogData& data) {
      data.record.m_strText = text;
      data.record.m_strVariable = variable;
      data.record.m_strGroup = group;
      for (const ValueFieldRecord& field : fields) data.record.m_valueFields.Add(field);
      data.ack = ack;
      return true;
    });
  }
  // OK after the edit has changed what the dialog hands back.
  void ConfirmWith(std::function<void(MessageConfigDialogData&)> edit) {
    m_answers.push_back([edit = std::move(edit)](MessageConfigDialogData& data) {
      edit(data);
      return true;
    });
  }
  void Cancel() {
    m_answers.push_back([](MessageConfigDialogData&) { return false; });
  }
  std::vector<MessageConfigDialogData> opened;

 private:
  std::deque<Answer> m_answers;
  MessageConfigDialogRunner m_previous;
};
