// A copy of the program's Bin folder made the program's Bin folder for one
// test, so that an item of its language file can be changed and the window
// opened afterwards seen to show it; the real folder comes back at the end.
#pragma once

#include "foundation/Configuration.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace lumora::test {

class LanguageFileCopy {
public:
    ~LanguageFileCopy()
    {
        if (!saved_.isEmpty())
            BinFolder = saved_;
    }

    void Make(ScratchDir& scratch)
    {
        const QString copy = scratch.file("Bin");
        QDirIterator files(BinFolder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString from = files.next();
            const QString to = copy + from.mid(BinFolder.size());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
            ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
        }
        saved_ = BinFolder;
        BinFolder = copy;
    }

    // Item `item` of `section` in the copied English file becomes `text`.
    static void ChangeItem(const QString& section, int item, const QString& text)
    {
        QFile file(BinFolder + QStringLiteral("/English.duv"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString all = QString::fromUtf8(file.readAll());
        file.close();
        const qsizetype start = all.indexOf(QStringLiteral("[%1]\n").arg(section));
        ASSERT_GE(start, 0) << section.toStdString();
        const QRegularExpression line(QStringLiteral("\n%1=[^\n]*\n").arg(item));
        const QRegularExpressionMatch found = line.match(all, start);
        const qsizetype nextSection = all.indexOf(QStringLiteral("\n["), start + 1);
        ASSERT_TRUE(found.hasMatch() && (nextSection < 0 || found.capturedStart() < nextSection))
            << section.toStdString() << " has no item " << item;
        all.replace(
            found.capturedStart(), found.capturedLength(), QStringLiteral("\n%1=%2\n").arg(item).arg(text));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(all.toUtf8());
    }

private:
    QString saved_;
};

} // namespace lumora::test
