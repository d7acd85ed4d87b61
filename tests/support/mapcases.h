#pragma once

// The map reader's table of good and bad files, shared by the reader's own tests
// and by the tests of vtme-render, which must reach the same verdicts.

#include "map/tiles.h"

#include <QByteArray>
#include <QList>

namespace vtme::test {

inline QByteArray MapLines(const QList<QByteArray> &values, const QByteArray &end)
{
    QByteArray text;
    for (const auto &value : values) {
        text += value + end;
    }
    return text;
}

// The text of a map whose line k holds k - 1, in the given line form.
inline QByteArray CountingMap(const QByteArray &before, const QByteArray &after,
                              const QByteArray &end, int count = CellCount)
{
    QList<QByteArray> values;
    for (int k = 0; k < count; ++k) {
        values << before + QByteArray::number(k) + after;
    }
    return MapLines(values, end);
}

// A file the reader accepts; every one reads as the counting map (line k, from
// 1, holds k - 1).
struct GoodMapCase
{
    const char *name;
    QByteArray bytes;
};

inline QList<GoodMapCase> GoodMapCases()
{
    const QByteArray written = CountingMap(" ", "  ", "\r\n");
    return {
        {"written form", written},
        {"LF only", CountingMap(" ", "  ", "\n")},
        {"bare values", CountingMap("", "", "\n")},
        {"tabs and blanks around", CountingMap("\t  ", " \t\x01\x1f", "\r\n")},
        {"no line end after line 494", written.chopped(2)},
        {"more than 494 lines", written + "garbage\r\n$$$\r\n\r\n"},
        {"Ctrl-Z after line 494", written + "\x1a"
                                            "junk"},
        {"leading zeros and plus", CountingMap("+000", "", "\n")},
    };
}

// A file the reader rejects: the number of the failing line (the lines before it
// read as the counting map) and the quoted text of the message
// "'<text>' is not a valid integer value".
struct BadMapCase
{
    const char *name;
    QByteArray bytes;
    int failingLine;
    QByteArray quoted;
};

inline QList<BadMapCase> BadMapCases()
{
    const QByteArray good = CountingMap(" ", "  ", "\r\n");
    return {
        {"empty file", QByteArray(), 1, "''"},
        {"493 lines", CountingMap(" ", "  ", "\r\n", 493), 494, "''"},
        {"one line", "0\n", 2, "''"},
        {"2147483648 on line 3", CountingMap("", "", "\n", 2) + "2147483648\n", 3, "'2147483648'"},
        {"1.5 on line 100", CountingMap("", "", "\n", 99) + " 1.5 \n", 100, "'1.5'"},
        {"two numbers", CountingMap("", "", "\n", 10) + "3 4\n", 11, "'3 4'"},
        {"dollar alone", "$\n", 1, "'$'"},
        {"12abc", "12abc\n", 1, "'12abc'"},
        {"empty line 494", CountingMap("", "", "\n", 493) + "  \t\r\n", 494, "''"},
        {"byte-order mark", "\xEF\xBB\xBF" + good, 1, "'\xEF\xBB\xBF 0'"},
        {"CR-only line ends", " 1  \r 2  \r 3  \r", 1, "'1   2   3'"},
        {"high byte inside",
         "1\xA0"
         "2\n",
         1,
         "'1\xA0"
         "2'"},
    };
}

} // namespace vtme::test
