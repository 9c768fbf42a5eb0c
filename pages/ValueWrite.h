// The one write of a page row's value to the drive, shared by the value
// editor's write and the inline-edit pages' Enter: the text is encoded by
// the row's Type and never written cut, wrapped or half-parsed.
#pragma once

#include <string>

#include "pages/PageRows.h"

enum class RowWriteResult {
    Written,
    TextRefused, // the text does not encode for the row's type: nothing went to the drive
    Failed,      // the row names no object it can write, or the link or the drive failed the write
};

// Encodes `valueText` (integers in `radix`) by the Type of `cells` and
// writes it to the row's object on Link. Every failure shows its message,
// owned by the main window, and writes nothing that was not encoded in
// full. Call between SuspendPolling and ResumePolling.
RowWriteResult WriteRowValue(const GridRow& cells, const std::string& valueText, int radix);
