#pragma once

// Maps for the many-maps modes: cells written in every form the editor's reader
// accepts, and --text's output read back, both built here by hand so that the
// tests do not take the program's own reader or writer as their oracle.

#include "mergemaps.h"
#include "renderrun.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <random>

namespace vtme::test {

// value in one of the forms a map line may hold: decimal with sign and leading
// zeros, hexadecimal after "$", "x", "X", "0x" or "0X" (the 32 bits, or "-" and
// the magnitude), blanks and tabs around it.
inline QByteArray AnySyntax(int32_t value, std::mt19937 &random)
{
    const auto magnitude = value < 0 ? uint32_t(0) - uint32_t(value) : uint32_t(value);
    QByteArray number;
    switch (random() % 6) {
    case 0:
        number = QByteArray::number(value);
        break;
    case 1:
        number = (value < 0 ? "-" : (random() % 2 ? "+" : "")) +
                 QByteArray(int(random() % 3), '0') + QByteArray::number(magnitude);
        break;
    default: {
        static const char *const Prefixes[] = {"$", "x", "X", "0x", "0X"};
        const char *prefix = Prefixes[random() % 5];
        const bool negated = value < 0 && random() % 2;
        QByteArray digits = QByteArray::number(negated ? magnitude : uint32_t(value), 16);
        if (random() % 2) {
            digits = digits.toUpper();
        }
        number =
            (negated ? "-" : "") + QByteArray(prefix) + QByteArray(int(random() % 3), '0') + digits;
        break;
    }
    }
    static const char *const Around[] = {"", " ", "  ", "\t", " \t "};
    return Around[random() % 5] + number + Around[random() % 5];
}

// A file of the cells in mixed forms and line ends (CR LF or LF, the last line
// with or without one).
inline QByteArray MixedBytes(const Cells &cells, std::mt19937 &random)
{
    QByteArray bytes;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        bytes += AnySyntax(cells[i], random);
        if (i + 1 < cells.size() || random() % 2) {
            bytes += random() % 2 ? "\r\n" : "\n";
        }
    }
    return bytes;
}

// The 494 values --text printed, row by row; empty when it printed no map.
inline Cells CellsOfText(const QByteArray &text)
{
    Cells cells;
    const QList<QByteArray> rows = text.split('\n');
    if (rows.size() != Rows + 1 || !rows.last().isEmpty()) {
        return {};
    }
    for (int r = 0; r < Rows; ++r) {
        const QList<QByteArray> values = rows[r].split(' ');
        if (values.size() != Cols) {
            return {};
        }
        for (const QByteArray &value : values) {
            bool ok = false;
            cells.push_back(value.toInt(&ok));
            if (!ok) {
                return {};
            }
        }
    }
    return cells;
}

// What --text shows of the map file at path.
inline Cells CellsOfFile(const QString &path)
{
    const RenderRun run = RunRender({"--text", path});
    return run.finished && run.exitCode == 0 ? CellsOfText(run.out) : Cells();
}

} // namespace vtme::test
