// The openers of the dialogs of messages/editor: the character picker, Insert Value Field and the
// Message/EMail Configuration.

#include <map>

#include "core/value_fields.h"
#include "messages/editor/gsm_char_map_dlg.h"
#include "messages/editor/message_config_dlg.h"
#include "plugin/storage.h"
#include "tests/dialogs/gsm_tags.h"
#include "tests/renderer/openers/openers.h"
#include "tests/support/tag_database.h"

namespace rendered {
namespace {

std::map<unsigned, Opener> Openers() {
  // Building the map runs none of the dialogs: each lambda creates its data and its dialog when it
  // is called, so one run leaves no locals behind for the next.
  return {
      {197u,
       [] {
         CGsmCharMapCtrl picker(nullptr);
         picker.DoModal();
       }},
      {513u,
       [] {
         // A value field's Edit, as the plug-in binds it to the dialog.
         CTelvaneStorage storage;
         ValueFieldRecord field;
         field.m_strReference = "@SignalLevel@";
         field.m_strFormat = "UINT";
         field.m_nDigits = 7;
         field.m_nDecimalPosition = 2;
         field.m_bFillZeroes = 1;
         field.m_bRightJustified = 0;
         TestTagDatabase tags{kGsmDialogTags};
         field.Edit(ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref());
       }},
      {515u,
       [] {
         // A send mail with two fields and an attachment.
         MessageConfigDialogData data;
         data.model = ModelRef{reinterpret_cast<void*>(0x253)};
         data.kind = 1;
         data.groupNames = {"Operators", "Maintenance"};
         data.record.m_strVariable = "@DropTrigger@";
         data.record.m_strGroup = "Maintenance";
         // The runs of X are the places of the two fields added below, whose positions are
         // zero-based offsets into this text. A change of wording before a run moves its offset.
         data.record.m_strText = "Tank level XX.XX m\r\nPump running: XXX";
         ValueFieldRecord level;
         level.m_strReference = "@SignalLevel@";
         level.m_nDecimalPosition = 3;
         // "Tank level " is 11 characters long, so the first X is at offset 11.
         level.m_nPosition = 11;
         data.record.m_valueFields.Add(level);
         ValueFieldRecord pump;
         pump.m_strReference = "@DropTrigger@";
         pump.m_nWidthCode = 0;
         pump.m_strFormat = "BOOL";
         pump.m_nDigits = 3;
         // The first line takes offsets 0 to 17, the line break counts as two characters, and
         // "Pump running: " adds 14: 20 + 14 = 34. The three digits match the XXX there.
         pump.m_nPosition = 34;
         data.record.m_valueFields.Add(pump);
         data.subject = "Daily tank report";
         data.attachFile = 1;
         data.attachmentType = 1;
         data.attachmentPath = "C:\\logs\\tank.csv";
         TestTagDatabase tags{kGsmDialogTags};
         // The tag database is a local of this lambda, so it outlives the dialog call that uses
         // the reference.
         data.tagDatabase = tags.ref();
         RunMessageConfigDialog(data, nullptr);
       }},
  };
}

const OpenerTable kRegistered(Openers());

}  // namespace
}  // namespace rendered
