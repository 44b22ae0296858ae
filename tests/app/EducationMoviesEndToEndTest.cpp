// Help > Education as a user reaches it: a movie item clicked through its
// subject's submenus starts the configured player with the movie of that
// subject's folder; without a player, or without the movie in the folder,
// the user is told it cannot play.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "foundation/Configuration.h"
#include "platform/RegistryIniFile.h"

#include <QFile>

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
