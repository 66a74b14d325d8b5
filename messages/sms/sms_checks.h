#pragma once

#include "core/message_records.h"
#include "messages/sms/sms_contacts.h"
#include "messages/sms/sms_message_lists.h"

class CCompileMessageList;

// Checks the SMS Configuration dialog runs before it accepts its copies. Each writes its
// findings as message lines (code 1) and returns 1 when it found anything, also without a list.
// The model and tag-database references are handed along and not used.
int CheckSmsContacts(CCompileMessageList* list, ModelRef model, TagDatabaseRef tagDatabase,
                     const CSmsContactArray& contacts);
int CheckSendMessageGroups(CCompileMessageList* list, ModelRef model, TagDatabaseRef tagDatabase,
                           const CSmsContactArray& contacts, const CSmsSendMessageList& messages);
int CheckReceiveMessageGroups(CCompileMessageList* list, ModelRef model, TagDatabaseRef tagDatabase,
                              const CSmsContactArray& contacts,
                              const CSmsReceiveMessageList& messages);
