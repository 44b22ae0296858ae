// Help > Education as a user reaches it: a movie item clicked through its
// subject's submenus starts the configured player with the movie of that
// subject's folder; without a player, or without the movie in the folder,
// the user is told it cannot play.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "foundation/Configuration.h"
#include "platform/RegistryIniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace lumora::test;

class EducationMoviesEndToEnd : public DesignFrameTest {
protected:
    // Help > Education > `path` > item, by clicks.
    bool play(const std::vector<const char*>& path, const char* item)
    {
        std::vector<QMenu*> menus;
        for (const char* name : path)
            menus.push_back(frameMenu(*MainForm, name));
        return clickSubmenuItem(*MainForm, frameMenu(*MainForm, "HelpItem"), menus, frameItem(*MainForm, item));
    }
    void configurePlayer(const QString& folder)
    {
        platform::TRegistryIniFile registry(RegistryRoot);
        registry.WriteString("Directory", "screencam", folder);
        ASSERT_TRUE(registry.UpdateFile());
    }
};

TEST_F(EducationMoviesEndToEnd, EachItemPlaysItsSubjectsMovie)
{
    startFrame();
    const QString folder = scratch.file("movies");
    const struct {
        std::vector<const char*> path;
        const char* item;
        const char* movie;
    } cases[] = {
        { { "Screencam1", "DEZUDEZ1", "N25" }, "N35", "dezudez/fill.scm" },
        { { "Screencam1", "DEZUDEZ1" }, "N6", "dezudez/all_dezudez1.scm" },
        { { "Screencam1", "WEAVE1" }, "Weave21", "weave/all_weave2.scm" },
        { { "Screencam1", "WEAVE1", "N57" }, "N60", "weave/selection(weave).scm" },
        { { "Screencam1", "KNIT1" }, "N75", "knit/resize_canvas.scm" },
    };
    QStringList movies;
    for (const auto& c : cases)
        movies << QLatin1String(c.movie);
    int run = 0;
    for (const auto& c : cases) {
        const QString record = scratch.file(QStringLiteral("played%1.txt").arg(run++));
        writeFakeMoviePlayer(folder, record, movies);
        configurePlayer(folder);
        ASSERT_TRUE(play(c.path, c.item)) << c.item;
        EXPECT_EQ(waitForPlayed(record), folder + "|" + folder + "/" + c.movie) << c.item;
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The items and submenus take their captions from the frame's texts of the
// language file, so another language names them in its own words.
TEST_F(EducationMoviesEndToEnd, CaptionsComeFromTheLanguageFile)
{
    // A copy of the program's Bin folder, named in the user's settings.
    const QString bin = scratch.file("Bin");
    QDirIterator files(BinFolder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = bin + from.mid(BinFolder.size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
        ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    }
    platform::TRegistryIniFile registry(RegistryRoot);
    registry.WriteString("Directory", "Bin", bin);
    ASSERT_TRUE(registry.UpdateFile());
    const QString path = bin + QStringLiteral("/Dezudez/English.duv");
    QString text = QString::fromUtf8(readFile(path));
    ASSERT_TRUE(text.contains(QStringLiteral("\n96=fill\n")) && text.contains(QStringLiteral("\n69=Tool Palette\n")));
    text.replace(QStringLiteral("\n96=fill\n"), QStringLiteral("\n96=Filling areas\n"));
    text.replace(QStringLiteral("\n69=Tool Palette\n"), QStringLiteral("\n69=The tools\n"));
    writeFile(path, text.toUtf8());
    startFrame();
    EXPECT_EQ(frameItem(*MainForm, "N35")->text(), QStringLiteral("Filling areas"));
    EXPECT_EQ(frameMenu(*MainForm, "N25")->title(), QStringLiteral("The tools"));
}

TEST_F(EducationMoviesEndToEnd, WithoutAPlayerOrTheMovieNothingStartsAndTheUserIsTold)
{
    startFrame();
    const QString folder = scratch.file("movies");
    const QString record = scratch.file("played.txt");
    // No folder configured.
    ASSERT_TRUE(play({ "Screencam1", "KNIT1" }, "N83"));
    EXPECT_EQ(Messages, QStringList { "can't play screencam movie." });

    // A player, but the movie is missing; then one that leads out of the
    // folder through a link.
    writeFakeMoviePlayer(folder, record, {});
    configurePlayer(folder);
    ASSERT_TRUE(play({ "Screencam1", "KNIT1" }, "N83"));
    writeFile(scratch.file("outside.scm"), QByteArray());
    ASSERT_TRUE(QDir().mkpath(folder + "/knit"));
    ASSERT_TRUE(QFile::link(scratch.file("outside.scm"), folder + "/knit/all_knit.scm"));
    ASSERT_TRUE(play({ "Screencam1", "KNIT1" }, "N83"));
    EXPECT_EQ(Messages.size(), 3);
    EXPECT_FALSE(QFile::exists(record)) << "the player never started";
}

} // namespace
