#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

// The settings file the real window reads: vtme.ini beside the test executable.
namespace vtme::test {

inline QString iniPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vtme.ini");
}

inline bool writeIni(const QByteArray &content)
{
    QFile file(iniPath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// Grid lines in magenta (0x00BBGGRR), a colour the tile art does not use, so a
// line pixel can be told from a tile pixel.
inline const QByteArray GridOnIni = "gridcolor=$FF00FF\r\ngrid=true\r\n";
inline const QByteArray GridOffIni = "gridcolor=$FF00FF\r\ngrid=false\r\n";

} // namespace vtme::test
