#pragma once

// Maps for the merge tests as plain cell lists in row order, and the bytes the
// editor writes for them, built here by hand.

#include "filekit.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <vector>

namespace vtme::test {

constexpr int Cols = 26;
constexpr int Rows = 19;
constexpr int Grass = 1;

using Cells = std::vector<int>; // 494 values, row by row

inline Cells Filled(int value = Grass)
{
    return Cells(Cols * Rows, value);
}

inline int &At(Cells &cells, int c, int r)
{
    return cells[std::size_t(r * Cols + c)];
}

// " <value>  " CR LF per cell: the editor's exact form.
inline QByteArray EditorBytes(const Cells &cells)
{
    QByteArray bytes;
    for (const int value : cells) {
        bytes += ' ' + QByteArray::number(value) + "  \r\n";
    }
    return bytes;
}

// Row r as --text prints it.
inline QByteArray RowText(const Cells &cells, int r)
{
    QList<QByteArray> values;
    for (int c = 0; c < Cols; ++c) {
        values << QByteArray::number(cells[std::size_t(r * Cols + c)]);
    }
    return values.join(' ');
}

} // namespace vtme::test
