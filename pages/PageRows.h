// The rows of one parameter page's grid, shared by the GUI thread (which alone
// changes the rows) and the polling thread (which reads a snapshot of the live
// rows and writes only the Value column). Every access takes the lock for a
// single cell or one snapshot; nobody waits on another thread while holding it.
//
// Row numbers are grid rows: row 0 is the header row, object rows start at 1,
// and the grid always has at least 2 rows (an empty page is one blank row 1).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum GridColumn { ColNumber = 0, ColIndex, ColSub, ColName, ColAccess, ColType, ColValue, ColMin, ColMax };
constexpr int GridColumnCount = 9;
using GridRow = std::array<std::string, GridColumnCount>;

class PageRows {
public:
    PageRows();

    int RowCount() const;
    std::string Cell(int column, int row) const; // empty outside the grid
    GridRow Row(int row) const;
    // The first object row, from row 1 down, whose index and subindex cells
    // read as hexadecimal (up to 4 and 2 digits) name the object; -1 when no
    // row does. Its cells in `cells`.
    int FindObject(uint32_t index, uint32_t subIndex, GridRow& cells) const;

    // Changes of the rows (GUI thread, between SuspendPolling and ResumePolling).
    // Each bumps the generation, so a value read before the change never lands.
    void SetRowCount(int count); // at least 2; new rows start empty
    void SetCell(int column, int row, const std::string& text);
    void SetRow(int row, const GridRow& cells);
    void Clear(); // empty page: RowCount 2, row 1 blank
    // Removes an object row: the rows below move up; the last object row of
    // a page becomes a blank row 1 instead (an empty page).
    void RemoveRow(int row);

    uint64_t Generation() const;

    // What the polling thread reads of a row.
    struct RowAddress {
        int Row = 0;
        std::string Number, Index, Sub; // columns 0 to 2
    };
    // Rows 1 .. RowCount-1 with their first three cells, and the generation
    // they belong to. A row is polled only when its Number is not empty:
    // Number is given empty for a row whose index or subindex text holds no
    // hexadecimal digit (a blank object list line), which names no object.
    std::vector<RowAddress> Snapshot(uint64_t& generation) const;
    // Writes column 6 of `row` unless the rows changed since `generation`.
    // `radix` is the radix the text was written in (0: not known), which the
    // readers of the cell use, since the page's Radix may have changed since.
    bool SetValueIfCurrent(int row, uint64_t generation, const std::string& text, int radix = 0);
    // The radix the Value cell of `row` was written in; 0 when not known.
    int ValueRadix(int row) const;
    // Gives every Value cell of unknown radix the radix `radix`: called with
    // the old radix when a page's radix changes, since until the next read
    // its cells still hold texts of the old one.
    void StampValueRadix(int radix);

    // Called after every change, outside the lock, on the thread that made it:
    // (first row, last row, whether rows were added, removed or replaced).
    void SetChangeListener(std::function<void(int, int, bool)> listener);

private:
    void Notify(int first, int last, bool structural);

    mutable std::mutex m_lock;
    std::vector<GridRow> m_rows;   // m_rows[0] is the header row
    std::vector<int> m_valueRadix; // beside m_rows
    uint64_t m_generation = 0;
    std::function<void(int, int, bool)> m_listener;
};
