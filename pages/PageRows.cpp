/*
 * Keeps a page's grid under one mutex: the text rows, a radix per row and a generation counter.
 * Changes of object rows bump the generation and then report themselves through Notify outside the
 * lock. The polling thread reads rows with Snapshot, which also returns the generation. It writes
 * back through SetValueIfCurrent, which drops a value read under an older generation.
 */
#include "pages/PageRows.h"

#include "pages/EdsDescription.h"
#include "pages/PollTarget.h"
#include "util/HexText.h"

// Static storage makes every entry start null.
std::atomic<PollTarget*> PollTargets[PageCount];

// A header row plus one blank object row; radix 0 means not known.
PageRows::PageRows() : m_rows(2), m_valueRadix(2, 0) {}

int PageRows::RowCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_rows.size());
}

std::string PageRows::Cell(int column, int row) const
{
    std::lock_guard lock(m_lock);
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 || column >= GridColumnCount)
        return {};
    return m_rows[row][column];
}

GridRow PageRows::Row(int row) const
{
    std::lock_guard lock(m_lock);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    return m_rows[row];
}

int PageRows::FindObject(uint32_t index, uint32_t subIndex, GridRow& cells) const
{
    std::lock_guard lock(m_lock);
    for (size_t row = 1; row < m_rows.size(); ++row) {
        uint32_t rowIndex = 0, rowSub = 0;
        // Cells "6040" and "00" match index 0x6040, subindex 0; a row whose cells don't read as
        // hex is passed over.
        if (ScanHexField(m_rows[row][ColIndex], 4, rowIndex) && ScanHexField(m_rows[row][ColSub], 2, rowSub) &&
            rowIndex == index && rowSub == subIndex) {
            cells = m_rows[row];
            return static_cast<int>(row);
        }
    }
    return -1;
}

void PageRows::SetRowCount(int count)
{
    // Fewer than 2 rows would drop the blank row 1 that an empty page needs.
    if (count < 2)
        count = 2;
    {
        std::lock_guard lock(m_lock);
        m_rows.resize(static_cast<size_t>(count));
        m_valueRadix.resize(static_cast<size_t>(count), 0);
        ++m_generation;
    }
    Notify(1, count - 1, true);
}

void PageRows::SetCell(int column, int row, const std::string& text)
{
    if (column < 0 || column >= GridColumnCount)
        return;
    {
        std::lock_guard lock(m_lock);
        if (row < 0 || row >= static_cast<int>(m_rows.size()))
            return;
        m_rows[row][column] = text;
        // A value set here has no known radix, so its readers fall back to the page's radix.
        if (column == ColValue)
            m_valueRadix[row] = 0;
        // The header row is never polled, so changing it leaves snapshots valid.
        if (row > 0)
            ++m_generation;
    }
    Notify(row, row, false);
}

void PageRows::SetRow(int row, const GridRow& cells)
{
    {
        std::lock_guard lock(m_lock);
        if (row < 0 || row >= static_cast<int>(m_rows.size()))
            return;
        m_rows[row] = cells;
        m_valueRadix[row] = 0;
        ++m_generation;
    }
    Notify(row, row, false);
}

void PageRows::Clear()
{
    {
        std::lock_guard lock(m_lock);
        m_rows.resize(2);
        m_rows[1] = GridRow{};
        m_valueRadix.assign(2, 0);
        ++m_generation;
    }
    Notify(1, 1, true);
}

void PageRows::RemoveRow(int row)
{
    {
        std::lock_guard lock(m_lock);
        if (row <= 0 || row >= static_cast<int>(m_rows.size()))
            return;
        // The last object row is blanked instead of erased, to keep the two-row minimum.
        if (m_rows.size() > 2) {
            m_rows.erase(m_rows.begin() + row);
            m_valueRadix.erase(m_valueRadix.begin() + row);
        } else {
            m_rows[1] = GridRow{};
            m_valueRadix[1] = 0;
        }
        ++m_generation;
    }
    // RowCount is called after the lock is released: std::mutex is not recursive, so calling it
    // inside the lock would deadlock.
    Notify(row, RowCount() - 1, true);
}

int PageRows::ValueRadix(int row) const
{
    std::lock_guard lock(m_lock);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return 0;
    return m_valueRadix[row];
}

void PageRows::StampValueRadix(int radix)
{
    std::lock_guard lock(m_lock);
    // Only filled cells of unknown radix are stamped; a radix already known stays.
    for (size_t row = 1; row < m_rows.size(); ++row)
        if (m_valueRadix[row] == 0 && !m_rows[row][ColValue].empty())
            m_valueRadix[row] = radix;
}

uint64_t PageRows::Generation() const
{
    std::lock_guard lock(m_lock);
    return m_generation;
}

std::vector<PageRows::RowAddress> PageRows::Snapshot(uint64_t& generation) const
{
    std::lock_guard lock(m_lock);
    // Read under the same lock as the rows, so it matches them exactly.
    generation = m_generation;
    std::vector<RowAddress> rows;
    rows.reserve(m_rows.size());
    for (size_t r = 1; r < m_rows.size(); ++r) {
        const GridRow& cells = m_rows[r];
        uint32_t index = 0, subIndex = 0;
        const bool namesObject = ScanHexField(cells[ColIndex], 4, index) && ScanHexField(cells[ColSub], 2, subIndex);
        rows.push_back(
            {static_cast<int>(r), namesObject ? cells[ColNumber] : std::string(), cells[ColIndex], cells[ColSub]});
    }
    return rows;
}

bool PageRows::SetValueIfCurrent(int row, uint64_t generation, const std::string& text, int radix)
{
    {
        std::lock_guard lock(m_lock);
        // A change of the rows since the snapshot, or a row outside 1 to RowCount-1, rejects the
        // value; row 0 is never written.
        if (generation != m_generation || row <= 0 || row >= static_cast<int>(m_rows.size()))
            return false;
        // The same text and radix count as written but send no notification, so an unchanged poll
        // costs no repaint.
        if (m_rows[row][ColValue] == text && m_valueRadix[row] == radix)
            return true;
        m_rows[row][ColValue] = text;
        m_valueRadix[row] = radix;
    }
    Notify(row, row, false);
    return true;
}

void PageRows::SetChangeListener(std::function<void(int, int, bool)> listener)
{
    std::lock_guard lock(m_lock);
    m_listener = std::move(listener);
}

void PageRows::Notify(int first, int last, bool structural)
{
    // Copied under the lock and called outside it, so the listener may call back into this store
    // without deadlock, as PageModel does with RowCount.
    std::function<void(int, int, bool)> listener;
    {
        std::lock_guard lock(m_lock);
        listener = m_listener;
    }
    if (listener)
        listener(first, last, structural);
}
