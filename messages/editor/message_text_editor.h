#pragma once

#include <optional>
#include <vector>

#include "core/host_refs.h"
#include "core/value_fields.h"
#include "platform/ui/rich_edit.h"

// What the editor's text is, which decides how long it may be.
enum class MessageEditMode : int {
  kSms = 0,              // 160 characters
  kEmail = 1,            // 2000
  kMobileDataEmail = 2,  // 1000: an e-mail on a target with a mobile-data modem module
};

// The text control of an SMS or e-mail message (control 6052 of the Message/EMail Configuration
// dialog). A value field stands in the text as a run of protected placeholder characters, drawn
// blue, whose length is the field's display width; the editor keeps the fields in the order of
// their runs, opens the Insert Value Field dialog to make or change one, inserts characters from
// the GSM character picker, and copies, cuts, pastes and deletes text together with the fields
// inside it through a clipboard format of its own.
//
// Character positions. A line break counts as the two characters "\r\n" it is stored as: a
// field's position is the index of its placeholder in the message text as the project stores it
// and the download data carry it, so that the controller finds the field where the text has it.
// The control holds the text in that form; the desktop widget's one-character line breaks are
// its own affair.
//
// The clipboard block of the editor's format: one NUL-terminated ANSI text, the length of the
// selected text in decimal, ":", the selected text, then for each field whose run lies wholly in
// the selection, in list order, "|", the run's offset in the selected text, ":" and the field's
// encoding (EncodeField). The length keeps a "|" in the text from ending it; a pasted block is
// read entry by entry, and an entry whose offset, numbers or placeholder do not fit is skipped.
// A lone CR or LF of a pasted text becomes "\r\n", as typing makes it, and the offsets move with.
class CMessageTextEditor : public CRichEditCtrl {
 public:
  static constexpr const char* kClipboardFormatName = "CF_QVRAN_MESSAGE_EDITOR_FORMAT";

  CMessageTextEditor();
  ~CMessageTextEditor() override;
  CMessageTextEditor(const CMessageTextEditor&) = delete;
  CMessageTextEditor& operator=(const CMessageTextEditor&) = delete;

  // The mode's text limit (a value that names no mode is SMS), the protected and normal formats
  // from the control's default format, and protected-change notifications on.
  void SetEditMode(MessageEditMode mode);
  MessageEditMode GetEditMode() const { return m_mode; }
  static int LimitOfMode(MessageEditMode mode);
  // The text, with the markers "{0}" ... "{19}" of the fields the list holds replaced by their
  // placeholders (the first occurrence of each protected).
  void SetMessageText(const CString& text);
  // Appends a copy of the field and protects its placeholder at its position in the text.
  void AddField(const ValueFieldRecord& field);
  int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
  // Field i with the position of the i-th run now in the text.
  ValueFieldRecord GetField(int i);
  void RemoveFields(int first, int count);

  // The editing operations of the keys and the dialog's buttons.
  void InsertValueField();
  void InsertGsmCharacter();
  void CopySelection();
  // -1: the selection cuts a field (message 1001 shown); 0: no field inside, nothing changed;
  // 1: the selection and the fields inside it deleted.
  int DeleteSelection();
  void PasteFromClipboard();
  // -1 when the selection cuts a field (a caret right before a run cuts it), 0 when no field
  // lies wholly inside it, else the count of fields inside shifted left by 16 plus the list
  // index of the first of them.
  int AnalyseSelection();

  static CString GetPlaceholderText(const ValueFieldData& field);
  static CString EncodeField(const ValueFieldData& field);
  static ValueFieldRecord DecodeField(const CString& encoding);
  unsigned GetClipboardFormat() const { return m_nClipboardFormat; }

  ModelRef m_pModel;
  TagDatabaseRef m_pTagDatabase;

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  struct FieldEntry {
    int offset;
    ValueFieldRecord field;
  };

  void OnProtected(NMHDR* header, LRESULT* result);
  void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void OnChar(unsigned ch, unsigned repeat, unsigned flags);
  void OnLButtonDblClk(unsigned flags, CPoint point);

  void CollectFieldPositions();
  // The run of field i: its start, -1 when the text holds no run for it.
  int RunStart(int i) const;
  int RunLength(int i) const;
  void CopyFieldsToClipboard(int first, int count);
  // The plain text and the entries of a block of the editor's format; none when the block is
  // not of that form.
  static std::optional<std::vector<FieldEntry>> ReadBlock(const std::vector<uint8_t>& data,
                                                          CString& plain);
  void SetFormat(int start, int end, const CHARFORMAT& format);
  // The text would hold no more than the mode allows after `removed` characters give way to
  // `added` ones; message 1004 when not.
  bool HasRoom(int removed, int added);
  // A field's data edited in the Insert Value Field dialog; none after Cancel.
  std::optional<ValueFieldRecord> EditField(const ValueFieldRecord& field);

  std::vector<ValueFieldRecord> m_fields;
  std::vector<int> m_positions;  // the start of each field's run, in list order
  MessageEditMode m_mode = MessageEditMode::kSms;
  unsigned m_nClipboardFormat = 0;
  CHARFORMAT m_protectedFormat;
  CHARFORMAT m_normalFormat;
};
