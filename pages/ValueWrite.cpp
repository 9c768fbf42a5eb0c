/*
 * Encodes a page row's value text by the row's Type, reads the row's Index and Sub cells as
 * hexadecimal, and writes the encoded bytes to that object over Link. Each failure shows a message
 * box and returns its own result.
 */
#include "pages/ValueWrite.h"

#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "od/CODictionary.h"
#include "pages/WriteEncoding.h"
#include "platform/MessageBox.h"
#include "util/HexText.h"

RowWriteResult WriteRowValue(const GridRow& cells, const std::string& valueText, int radix)
{
    QWidget* owner = MainWindow;
    COData data;
    const EncodeResult encoded = EncodeWriteValue(cells[ColType], valueText, radix, data);
    if (encoded != EncodeResult::Encoded) {
        ShowMessageBox(owner, EncodeResultMessage(encoded), "Error", MessageIcon::Error);
        return RowWriteResult::TextRefused;
    }
    uint32_t index = 0, subIndex = 0;
    const bool named = ScanHexField(cells[ColIndex], 4, index) && ScanHexField(cells[ColSub], 2, subIndex);
    // Only NarrowestWriteSize bytes of the encoded data go out: 3 of the 4 bytes for a 24-bit
    // type.
    if (!named || !Link.WriteObject(static_cast<uint16_t>(index), static_cast<uint8_t>(subIndex), data,
                                    NarrowestWriteSize(cells[ColType], static_cast<unsigned>(data.Size)))) {
        ShowMessageBox(owner, "Edit value metod fail.", "Error", MessageIcon::Error);
        return RowWriteResult::Failed;
    }
    return RowWriteResult::Written;
}
