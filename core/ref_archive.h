#pragma once

#include <cstdint>

#include "platform/framework/cstring.h"

class CArchive;

// The archive form of a register reference. Storing writes the two-byte compact form for a
// register text whose index is zero ("#R0.0#" is C0 00) and the text form ("!" and the string)
// for everything else; loading reads the compact, text and old forms. widthCode gives the index
// width of the old form: 0 one byte, 1 two bytes, any other four.
void SerializeRegisterRef(CString& reference, CArchive& ar, int widthCode);
// Its storing half.
void StoreRegisterRef(const CString& reference, CArchive& ar);

// Before a string is read: refuses (archive exception, bad index) a string whose declared length
// exceeds the bytes left, counted from its length prefix. Does nothing on a storing archive.
void CheckArchiveReadSize(CArchive& ar);
uint64_t PeekArchiveStringLength(CArchive& ar);
void ArchiveMoveCursor(CArchive& ar, int64_t n);
