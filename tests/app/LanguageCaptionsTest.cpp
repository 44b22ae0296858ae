// The captions of the tool windows come from the language file: with an
// item of the file changed, the window opened afterwards shows the changed
// text, window by window.
#include "CanvasEndToEnd.h"

#include "foundation/Configuration.h"
#include "selection/ReproForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace lumora::test;

// A copy of the program's Bin folder whose language file can be changed,
// made the program's Bin folder while the test runs.
class LanguageCaptionsTest : public CanvasEndToEnd {
protected:
    void TearDown() override
    {
        if (!savedBin_.isEmpty())
            BinFolder = savedBin_;
        CanvasEndToEnd::TearDown();
    }

    void useCopiedBinFolder()
    {
        const QString copy = scratch.file("Bin");
        QDirIterator files(BinFolder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString from = files.next();
            const QString to = copy + from.mid(BinFolder.size());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
            ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
        }
        savedBin_ = BinFolder;
        BinFolder = copy;
    }

    // Item `item` of `section` in the copied English file becomes `text`.
    void changeItem(const QString& section, int item, const QString& text)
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

    QString savedBin_;
};

struct Caption {
    const char* what;
    int item;
    std::function<QString(TReproForm&)> shown;
};

TEST_P(LanguageCaptionsTest, ReproportionCaptionsFollowTheLanguageFile)
{
    startCanvas(QRect(20, 30, 40, 20), [](int32_t, int32_t, uint8_t* p) { *p = 9; });
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(20, 30), QPoint(59, 49));
    ASSERT_NO_FATAL_FAILURE(useCopiedBinFolder());
    auto child = [](TReproForm& form, const char* name) {
        const QLabel* label = form.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("no label %1").arg(QLatin1String(name));
    };
    const Caption captions[] = {
        { "link button", 27, [](TReproForm& f) { return f.rzmtLink->text(); } },
        { "init button", 28, [](TReproForm& f) { return f.rzmtInit->text(); } },
        { "X label", 29, [&](TReproForm& f) { return child(f, "Label8"); } },
        { "Y label", 30, [&](TReproForm& f) { return child(f, "Label10"); } },
        { "cm unit", 31, [](TReproForm& f) { return f.rzcbUnit->itemText(1); } },
        { "inch unit", 32, [](TReproForm& f) { return f.rzcbUnit->itemText(2); } },
        { "dot unit", 33, [](TReproForm& f) { return f.rzcbUnit->itemText(3); } },
    };
    for (const Caption& c : captions)
        changeItem(QStringLiteral("Repro"), c.item, QStringLiteral("Changed %1").arg(c.item));

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbRepro), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto* form = dynamic_cast<TReproForm*>(ToolFormOf(tiRepro));
    ASSERT_NE(form, nullptr);
    for (const Caption& c : captions)
        EXPECT_EQ(c.shown(*form), QStringLiteral("Changed %1").arg(c.item)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Depth, LanguageCaptionsTest, ::testing::Values(8));

} // namespace
