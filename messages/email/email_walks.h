#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "platform/framework/cstring.h"

class CArchive;
class CEmailConfig;

// The e-mail configuration's part of the usage, change-to-tag and rename walks: the status
// register, the server registers while the server is taken from registers, the directory's
// register addresses, then the send and receive mails. The walks call these only while e-mail
// is switched on.
void EmailCollectUsage(const CEmailConfig& config, CArchive& ar, ModelRef model,
                       TagDatabaseRef tagDatabase);
void EmailChangeToTag(CEmailConfig& config, ModelRef model, TagDatabaseRef tagDatabase);
uint32_t EmailRenameVariables(CEmailConfig& config, ModelRef model, TagDatabaseRef tagDatabase,
                              const CString& scope, const CString& newScope, const CString& oldName,
                              const CString& newName, int apply);
