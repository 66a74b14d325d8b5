#pragma once

// The working lists of the data-server pages and dialogs own their records, in order. Modify and
// DeleteAt refuse a negative index (nothing chosen) with "Nothing is selected to modify" /
// "Nothing is selected to delete"; an index past the end changes nothing.
enum class ListEdit { kModify, kDelete };
bool ListIndexUsable(int index, int count, ListEdit edit);
