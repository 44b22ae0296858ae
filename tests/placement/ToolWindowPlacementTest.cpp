// Where the tool windows open as a window manager shows them: the program
// runs under Xvfb with openbox, xdotool clicks its tool palette, and each
// window's frame is read back from the X server (the program only says which
// window it showed and how large its contents ask it to be).
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// A tool window the program showed, as its log line tells.
struct Shown {
    QString id;
    QString name;
    int naturalWidth = 0;
    QString frameId;
    int menuBottom = 0;  // in the frame
    QRect tabs;  // the document tab bar in the frame; null when none shows
    QRect design;  // the part of the workspace the document windows show, in the frame
};

struct Placed {
    QRect outer;  // with the window manager's frame
    QRect inside;
};

class XSession {
public:
    // The first program the test needs that is not installed.
    static QString MissingTool()
    {
        for (const char* tool : { "Xvfb", "openbox", "xdotool", "xwininfo", "xprop" })
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QString::fromLatin1(tool);
        return QString();
    }

    ~XSession()
    {
        for (QProcess* process : { &program_, &openbox_, &xvfb_ }) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }

    // Starts the X server, the window manager and the program on a design,
    // a 24-bit one with `fullColour` (the tools for photographs need one),
    // else an 8-bit one; an empty text when all came up.
    QString Start(QSize screen, bool fullColour = false)
    {
        screen_ = screen;
        fullColour_ = fullColour;
        const QByteArray number = startXvfb();
        if (!number.contains('\n'))
            return QStringLiteral("Xvfb did not start");
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
        env_.insert(QStringLiteral("HOME"), dir_.path());
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        QDir(dir_.path()).mkpath(QStringLiteral("tmp"));
        env_.insert(QStringLiteral("TMPDIR"), dir_.filePath(QStringLiteral("tmp")));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env_.insert(QStringLiteral("LUMORA_TOOL_WINDOW_LOG"), logName());

        openbox_.setProcessEnvironment(env_);
        openbox_.start(QStringLiteral("openbox"), {});
        // A loaded machine can take a while to start the window manager.
        if (!waitFor([&] { return X(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
                                      .contains(QStringLiteral("window id")); },
                30000))
            return QStringLiteral("openbox did not start");

        return StartProgram();
    }

    // Closes the program as a user would and starts it again; an empty
    // text when it came back.
    QString Restart()
    {
        if (const std::optional<Shown> p = palette())
            X(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), p->frameId,
                                             QStringLiteral("key"), QStringLiteral("alt+F4") });
        // Opening a tool may leave the design marked as changed: not saved.
        if (!program_.waitForFinished(3000))
            X(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("n") });
        if (program_.state() != QProcess::NotRunning && !program_.waitForFinished(15000))
            return QStringLiteral("the program did not close");
        QFile::remove(logName());
        return StartProgram();
    }

    // Closes the program, then starts the X server anew with another
    // screen size and the program on it, for the same user.
    QString RestartOnScreen(QSize screen)
    {
        if (const std::optional<Shown> p = palette())
            X(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), p->frameId,
                                             QStringLiteral("key"), QStringLiteral("alt+F4") });
        if (!program_.waitForFinished(3000))
            X(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("n") });
        if (program_.state() != QProcess::NotRunning && !program_.waitForFinished(15000))
            return QStringLiteral("the program did not close");
        for (QProcess* process : { &openbox_, &xvfb_ }) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
        QFile::remove(logName());
        return Start(screen, fullColour_);
    }

    // The windows on screen by name, with their frames.
    QMap<QString, QRect> Frames() const
    {
        QMap<QString, QRect> frames;
        for (const Shown& s : ShownWindows())
            if (const std::optional<Placed> placed = Frame(s.id))
                frames.insert(s.name, placed->outer);
        return frames;
    }

    QString StartProgram()
    {
        // 64 colours: more than a 256-colour design holds would open it with
        // a notice in front of every window the tests use, and a full
        // palette leaves the tools that add colours nothing to open for.
        QImage design(800, 600, QImage::Format_Indexed8);
        design.setColorCount(256);
        for (int i = 0; i < 256; ++i)
            design.setColor(i, qRgb(255 - i, 40, i));
        for (int y = 0; y < design.height(); ++y)
            std::fill_n(design.scanLine(y), design.width(), uchar(y * 64 / design.height()));
        if (fullColour_)
            design = design.convertToFormat(QImage::Format_RGB888);
        const QString designName = dir_.filePath(QStringLiteral("design.png"));
        design.save(designName);
        program_.setProcessEnvironment(env_);
        program_.setWorkingDirectory(QStringLiteral("/"));
        program_.start(QStringLiteral(LUMORA_PROGRAM), { designName });
        if (!waitFor([&] { return palette() && Frame(palette()->id); }, 30000))
            return QStringLiteral("the program's tool palette did not come on screen");
        // The design's window comes after the palette; the tools wait for it.
        QThread::msleep(1500);
        return QString();
    }

    QList<Shown> ShownWindows() const
    {
        QList<Shown> shown;
        QFile log(logName());
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
            return shown;
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QStringList f = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
            if (f.size() == 18 && f[0] == QLatin1String("shown"))
                shown.push_back({ f[1], f[2], f[3].toInt(), f[6], f[7].toInt(),
                    QRect(f[9].toInt(), f[10].toInt(), f[11].toInt(), f[12].toInt()),
                    QRect(f[14].toInt(), f[15].toInt(), f[16].toInt(), f[17].toInt()) });
        }
        return shown;
    }

    std::optional<Shown> palette() const
    {
        for (const Shown& s : ShownWindows())
            if (s.name == QLatin1String("MainMenuForm"))
                return s;
        return std::nullopt;
    }

    // A window's place as the X server has it; none while it is not viewable.
    std::optional<Placed> Frame(const QString& id) const
    {
        const QString info = X(QStringLiteral("xwininfo"), { QStringLiteral("-id"), id });
        if (!info.contains(QStringLiteral("IsViewable")))
            return std::nullopt;
        const auto number = [&](const char* key) {
            const QRegularExpression re(QString::fromLatin1(key) + QStringLiteral(":\\s+(-?\\d+)"));
            return re.match(info).captured(1).toInt();
        };
        const QRect inside(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height"));
        // left, right, top, bottom
        const QRegularExpressionMatch e = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                                              .match(X(QStringLiteral("xprop"), { QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS") }));
        const QMargins frame = e.hasMatch()
            ? QMargins(e.captured(1).toInt(), e.captured(3).toInt(), e.captured(2).toInt(), e.captured(4).toInt())
            : QMargins();
        return Placed { inside.marginsAdded(frame), inside };
    }

    // The frame of a window once it stays where it is: on a loaded machine
    // the window manager may still be taking the window in, and the program
    // putting it back at its place, when the click's pace is over.
    std::optional<Placed> SettledFrame(const QString& id) const
    {
        std::optional<Placed> last = Frame(id);
        QElapsedTimer clock;
        clock.start();
        while (last && clock.elapsed() < 6000) {
            QThread::msleep(400);
            const std::optional<Placed> now = Frame(id);
            if (now && now->outer == last->outer && now->inside == last->inside)
                break;
            last = now;
        }
        return last;
    }

    void Click(QPoint at) const
    {
        X(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                         QStringLiteral("click"), QStringLiteral("1") });
    }

    // The window on screen with this title; empty when there is none.
    QString WindowTitled(const QString& title) const
    {
        return X(QStringLiteral("xdotool"), { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--name"), u'^' + title + u'$' })
            .split(u'\n', Qt::SkipEmptyParts)
            .value(0);
    }

    void DoubleClick(QPoint at) const
    {
        X(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                         QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1") });
    }

    QSize Screen() const { return screen_; }

    // Drags with the left button held, through a point halfway, as a hand
    // moves a window by its title bar.
    void Drag(QPoint from, QPoint to) const
    {
        const QPoint half = (from + to) / 2;
        const auto moveTo = [](QPoint at) {
            return QStringList { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                QStringLiteral("sleep"), QStringLiteral("0.3") };
        };
        X(QStringLiteral("xdotool"),
            moveTo(from) + QStringList { QStringLiteral("mousedown"), QStringLiteral("1") } + moveTo(half) + moveTo(to)
                + QStringList { QStringLiteral("mouseup"), QStringLiteral("1") });
    }

    // Presses keys in the window that has the focus, after raising and
    // focusing `window` when one is named.
    void Keys(const QStringList& keys, const QString& window = QString()) const
    {
        QStringList args;
        if (!window.isEmpty())
            args << QStringLiteral("windowactivate") << QStringLiteral("--sync") << window;
        X(QStringLiteral("xdotool"), args << QStringLiteral("key") << keys);
    }

    // The window manager's state atoms of a window (_NET_WM_STATE).
    QString WindowState(const QString& id) const
    {
        return X(QStringLiteral("xprop"), { QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE") });
    }

    // Presses a window's close box, as openbox draws it at the right end of
    // the title bar.
    void CloseBox(const QString& id) const
    {
        if (const std::optional<Placed> placed = Frame(id))
            Click(QPoint(placed->inside.right() - 9, placed->outer.top() + (placed->inside.top() - placed->outer.top()) / 2));
    }

    // Presses the box left of the close box, where openbox draws its
    // maximize box.
    void MaximizeBox(const QString& id) const
    {
        if (const std::optional<Placed> placed = Frame(id))
            Click(QPoint(
                placed->inside.right() - 25, placed->outer.top() + (placed->inside.top() - placed->outer.top()) / 2));
    }

private:
    QString logName() const { return dir_.filePath(QStringLiteral("windows.log")); }

    // Starts Xvfb and reads the display number it took. It takes the first
    // free one, or with LUMORA_TEST_X_DISPLAYS ("181-189") the first free
    // one of that range.
    QByteArray startXvfb()
    {
        const QStringList range = qEnvironmentVariable("LUMORA_TEST_X_DISPLAYS").split(u'-');
        const int first = range.size() == 2 ? range[0].toInt() : -1;
        const int last = range.size() == 2 ? range[1].toInt() : -1;
        for (int display = first; display <= last; ++display) {
            QStringList args { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen_.width()).arg(screen_.height()),
                QStringLiteral("-nolisten"), QStringLiteral("tcp") };
            if (display >= 0)
                args.prepend(u':' + QString::number(display));
            xvfb_.start(QStringLiteral("Xvfb"), args);
            QElapsedTimer clock;
            clock.start();
            QByteArray number;
            while (!number.contains('\n') && clock.elapsed() < 15000 && xvfb_.waitForReadyRead(15000))
                number += xvfb_.readAllStandardOutput();
            if (number.contains('\n'))
                return number;
            xvfb_.kill();
            xvfb_.waitForFinished(3000);
        }
        return QByteArray();
    }

    QString X(const QString& program, const QStringList& args) const
    {
        QProcess process;
        process.setProcessEnvironment(env_);
        process.start(program, args);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    template <typename Ready>
    static bool waitFor(Ready ready, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!ready()) {
            if (clock.elapsed() > ms)
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QProcess xvfb_;
    QProcess openbox_;
    QProcess program_;
    QSize screen_;
    bool fullColour_ = false;
};

// The palette's buttons by their place in its grid of 8 columns; all but
// those that need a work area (move/copy, the repeats, pattern repeat,
// reproportion), the disabled ones and those that run a command or a
// device (file manager, printer, scanner).
const std::vector<int> WholePalette = { 0, 2, 3, 4, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 20, 21, 22, 23, 27, 28, 30, 31 };
// Those seen over the menu bar or cut to the palette's width before.
const std::vector<int> SomeTools = { 2, 3, 8, 10, 15, 17, 18, 22, 28, 30, 31 };

QString text(const QRect& r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Clicks each tool's button twice round, `paceMs` apart, and tells every
// window that opened over the menu bar, the palette or a window the same
// click opened (a tool with two windows), off the screen, narrower than its
// contents ask, or not at all; with `roomy`, also over the document tab bar.
QStringList OpenEachTwice(XSession& x, const std::vector<int>& tags, int paceMs, bool roomy)
{
    QStringList faults;
    const std::optional<Shown> palette = x.palette();
    const std::optional<Placed> paletteFrame = palette ? x.Frame(palette->id) : std::nullopt;
    const std::optional<Placed> frame = palette ? x.Frame(palette->frameId) : std::nullopt;
    if (!paletteFrame || !frame)
        return { QStringLiteral("the palette or the frame is not on screen") };
    const int menuBottom = frame->inside.top() + palette->menuBottom;
    const QRect screen(QPoint(0, 0), x.Screen());
    for (int round = 1; round <= 2; ++round)
        for (const int tag : tags) {
            const qsizetype before = x.ShownWindows().size();
            x.Click(paletteFrame->inside.topLeft() + QPoint(tag % 8 * 24 + 19, tag / 8 * 24 + 15));
            QThread::msleep(paceMs);
            QList<Shown> opened = x.ShownWindows().mid(before);
            for (int wait = 0; opened.isEmpty() && wait < 20; ++wait) {
                QThread::msleep(100);
                opened = x.ShownWindows().mid(before);
            }
            const QString where = QStringLiteral("%1 ms apart, round %2, button %3").arg(paceMs).arg(round).arg(tag);
            if (opened.isEmpty())
                faults << where + QStringLiteral(": no window opened");
            QList<QPair<QString, QRect>> together;  // the windows one click opened
            for (const Shown& shown : opened) {
                const std::optional<Placed> placed = x.SettledFrame(shown.id);
                if (!placed)
                    continue;
                const QString window = where + u' ' + shown.name + u' ' + text(placed->outer);
                for (const auto& [other, place] : together)
                    if (placed->outer.intersects(place))
                        faults << window + QStringLiteral(": over ") + other + u' ' + text(place);
                together.append({ shown.name, placed->outer });
                if (placed->outer.top() < menuBottom)
                    faults << window + QStringLiteral(": over the menu bar (to y %1)").arg(menuBottom);
                if (placed->outer.intersects(paletteFrame->outer))
                    faults << window + QStringLiteral(": over the tool palette ") + text(paletteFrame->outer);
                if (!screen.contains(placed->outer))
                    faults << window + QStringLiteral(": off the screen");
                if (const QRect tabs = shown.tabs.translated(frame->inside.topLeft());
                    roomy && !shown.tabs.isNull() && placed->outer.intersects(tabs))
                    faults << window + QStringLiteral(": over the document tab bar ") + text(tabs);
                if (placed->inside.width() < shown.naturalWidth)
                    faults << window + QStringLiteral(": narrower than its contents (%1)").arg(shown.naturalWidth);
            }
        }
    return faults;
}

// `roomy`: the screen has room for every tool window beside the design.
void CheckPlaces(QSize screen, const std::vector<int>& quickTools, const std::vector<int>& slowTools, bool roomy)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    XSession x;
    const QString failed = x.Start(screen);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QStringList faults = OpenEachTwice(x, quickTools, 500, roomy) + OpenEachTwice(x, slowTools, 1200, roomy);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(ToolWindowPlacement, FullHdScreenAtBothPaces)
{
    CheckPlaces(QSize(1920, 1080), SomeTools, WholePalette, true);
}

TEST(ToolWindowPlacement, LaptopScreenAtBothPaces)
{
    CheckPlaces(QSize(1366, 768), WholePalette, SomeTools, false);
}

// The windows that come up with the frame and those a tool opens (Jacquard
// and its weave textures, laid out by Qt) come back after a restart where
// they were and as large as they were.
TEST(ToolWindowPlacement, PlacesAndSizesKeptOverARestart)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    XSession x;
    QString failed = x.Start(QSize(1920, 1080));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const auto openJacquard = [&] {
        const std::optional<Placed> palette = x.Frame(x.palette()->id);
        ASSERT_TRUE(palette);
        x.Click(palette->inside.topLeft() + QPoint(23 % 8 * 24 + 19, 23 / 8 * 24 + 15));
        QThread::msleep(2500);
    };
    openJacquard();
    const QMap<QString, QRect> before = x.Frames();
    ASSERT_TRUE(before.contains(QStringLiteral("TextureForm"))) << "the weave textures did not open";
    for (int run = 2; run <= 3; ++run) {
        failed = x.Restart();
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        openJacquard();
        const QMap<QString, QRect> after = x.Frames();
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(text(after.value(it.key())).toStdString(), text(it.value()).toStdString())
                << it.key().toStdString() << ", run " << run;
    }
}

// After a day on a large screen, the windows that come up with the frame
// (palette window, pen window, full view) open on a smaller one inside the
// screen and clear of the tool palette, at every start.
TEST(ToolWindowPlacement, PlacesKeptOnALargerScreenComeOnTheSmallerOne)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    XSession x;
    QString failed = x.Start(QSize(1920, 1080));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QMap<QString, QRect> large = x.Frames();
    const QSize small(1366, 768);
    ASSERT_TRUE(std::any_of(large.begin(), large.end(), [&](const QRect& r) { return r.right() >= small.width(); }))
        << "some window stood beyond the smaller screen's width";
    for (int run = 1; run <= 2; ++run) {
        failed = run == 1 ? x.RestartOnScreen(small) : x.Restart();
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        QThread::msleep(1500);
        const QMap<QString, QRect> frames = x.Frames();
        const QRect palette = frames.value(QStringLiteral("MainMenuForm"));
        ASSERT_FALSE(palette.isNull());
        for (const char* name : { "PaletteForm", "PenManagerForm", "FullViewForm", "PenAndNaviTabForm" }) {
            if (!frames.contains(QLatin1String(name)))
                continue;
            const QRect place = frames.value(QLatin1String(name));
            EXPECT_TRUE(QRect(QPoint(0, 0), small).contains(place))
                << name << " " << text(place).toStdString() << ", start " << run;
            EXPECT_FALSE(place.intersects(palette)) << name << " over the tool palette, start " << run;
        }
    }
}

// The 3D tool's fabric window ("Select Fabric(s)") takes one size at every
// showing: opened first, opened again after its close box (a new X
// window), hidden and shown by the Fabric button, and after a restart;
// never narrower than its contents.
TEST(ToolWindowPlacement, FabricWindowKeepsOneSize)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    XSession x;
    QString failed = x.Start(QSize(1920, 1080), true);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    // The last showing of `name` after the first `before` lines of the log,
    // once it is on screen.
    const auto shownAfter = [&](const QString& name, qsizetype before) -> std::optional<Shown> {
        for (int wait = 0; wait < 40; ++wait) {
            const QList<Shown> shown = x.ShownWindows().mid(before);
            for (auto it = shown.rbegin(); it != shown.rend(); ++it)
                if (it->name == name && x.Frame(it->id)) {
                    QThread::msleep(700);  // the window manager's frame and the settling
                    return *it;
                }
            QThread::msleep(100);
        }
        return std::nullopt;
    };
    std::optional<Shown> tool;
    const auto openTool = [&] {
        const qsizetype before = x.ShownWindows().size();
        const std::optional<Placed> palette = x.Frame(x.palette()->id);
        ASSERT_TRUE(palette);
        x.Click(palette->inside.topLeft() + QPoint(13 % 8 * 24 + 19, 13 / 8 * 24 + 15));
        tool = shownAfter(QStringLiteral("Menu3DForm"), before);
        ASSERT_TRUE(tool) << "the 3D tool did not open";
    };
    // The Fabric button stands in the middle of the tool's row of five.
    const auto pressFabric = [&] {
        ASSERT_TRUE(tool);
        const std::optional<Placed> placed = x.Frame(tool->id);
        ASSERT_TRUE(placed);
        x.Click(placed->inside.center());
    };
    QStringList seen;
    std::optional<QSize> first;
    int naturalWidth = 0;
    QString lastId;
    const auto check = [&](const QString& showing, qsizetype before) {
        const std::optional<Shown> fabric = shownAfter(QStringLiteral("Fabric3DForm"), before);
        ASSERT_TRUE(fabric) << showing.toStdString() << ": the fabric window did not come on screen";
        const std::optional<Placed> placed = x.Frame(fabric->id);
        ASSERT_TRUE(placed);
        lastId = fabric->id;
        seen << showing + u' ' + text(placed->inside) + QStringLiteral(", contents %1 wide").arg(fabric->naturalWidth);
        if (!first) {
            first = placed->inside.size();
            naturalWidth = fabric->naturalWidth;
        }
        const std::string all = seen.join(u'\n').toStdString();
        EXPECT_GE(placed->inside.width(), fabric->naturalWidth) << all;
        // What its contents ask for is measured once they are laid out for
        // the data shown, the same at every showing.
        EXPECT_EQ(fabric->naturalWidth, naturalWidth) << all;
        EXPECT_EQ(text(QRect(QPoint(), placed->inside.size())).toStdString(), text(QRect(QPoint(), *first)).toStdString())
            << all;
    };
    const auto showFabric = [&](const QString& showing) {
        const qsizetype before = x.ShownWindows().size();
        pressFabric();
        check(showing, before);
    };

    openTool();
    showFabric(QStringLiteral("first"));
    const QString id = lastId;
    x.CloseBox(id);
    QThread::msleep(1000);
    ASSERT_FALSE(x.Frame(id)) << "the close box did not close the fabric window";
    showFabric(QStringLiteral("after the close box"));
    pressFabric();
    QThread::msleep(1000);
    showFabric(QStringLiteral("hidden and shown"));
    for (int run = 2; run <= 3; ++run) {
        failed = x.Restart();
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        openTool();
        showFabric(QStringLiteral("run %1").arg(run));
    }
}

} // namespace

namespace {

// The 3D tool left on its Grid page opens again at its main panel, as it
// first opened: closed and opened again by its palette button.
TEST(ToolWindowPlacement, ThreeDToolOpensAtItsMainPanelWhereverItWasLeft)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    XSession x;
    const QString failed = x.Start(QSize(1920, 1080), true);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const auto toolAfter = [&](qsizetype before) -> std::optional<Shown> {
        for (int wait = 0; wait < 40; ++wait) {
            const QList<Shown> shown = x.ShownWindows().mid(before);
            for (auto it = shown.rbegin(); it != shown.rend(); ++it)
                if (it->name == QStringLiteral("Menu3DForm") && x.Frame(it->id)) {
                    QThread::msleep(700);
                    return *it;
                }
            QThread::msleep(100);
        }
        return std::nullopt;
    };
    const auto clickToolButton = [&] {
        const std::optional<Placed> palette = x.Frame(x.palette()->id);
        ASSERT_TRUE(palette);
        x.Click(palette->inside.topLeft() + QPoint(13 % 8 * 24 + 19, 13 / 8 * 24 + 15));
    };
    qsizetype before = x.ShownWindows().size();
    clickToolButton();
    std::optional<Shown> tool = toolAfter(before);
    ASSERT_TRUE(tool) << "the 3D tool did not open";
    const std::optional<Placed> first = x.Frame(tool->id);
    ASSERT_TRUE(first);

    // The Grid button, first of the row of five, shows the Grid page.
    x.Click(QPoint(first->inside.left() + first->inside.width() / 10, first->inside.center().y()));
    QThread::msleep(1000);
    const std::optional<Placed> grid = x.Frame(tool->id);
    ASSERT_TRUE(grid);
    ASSERT_GT(grid->inside.height(), first->inside.height()) << "the Grid page shows its panels";

    clickToolButton();
    QThread::msleep(1000);
    before = x.ShownWindows().size();
    clickToolButton();
    tool = toolAfter(before);
    ASSERT_TRUE(tool) << "the 3D tool did not open again";
    const std::optional<Placed> again = x.Frame(tool->id);
    ASSERT_TRUE(again);
    // At most as tall as it first opened (its panel, not the Grid page).
    EXPECT_LE(again->inside.height(), first->inside.height())
        << text(again->inside).toStdString() << " after " << text(first->inside).toStdString();
    EXPECT_EQ(again->inside.width(), first->inside.width());
}

} // namespace

namespace {

// The last showing of `name` after the first `before` lines of the log,
// once it is on screen and its frame has settled.
std::optional<Shown> ShownAfter(const XSession& x, const QString& name, qsizetype before)
{
    for (int wait = 0; wait < 50; ++wait) {
        const QList<Shown> shown = x.ShownWindows().mid(before);
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->name == name && x.Frame(it->id)) {
                QThread::msleep(1000);
                return *it;
            }
        QThread::msleep(100);
    }
    return std::nullopt;
}

// The Multi Color Way editor opens in the part of the frame the tool windows
// leave free, no wider than the frame less 267 pixels, at every opening.
// Maximised and closed again it leaves the tool windows where they stood, and
// they come back there after a restart.
void CheckColourWayEditor(QSize screen)
{
    XSession x;
    QString failed = x.Start(screen);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QStringList toolWindows { QStringLiteral("MainMenuForm"), QStringLiteral("FullViewForm"),
        QStringLiteral("PenManagerForm"), QStringLiteral("PaletteForm") };
    // The places once the windows that came up with the frame have settled.
    QMap<QString, QRect> before = x.Frames();
    for (int look = 0; look < 20; ++look) {
        QThread::msleep(500);
        const QMap<QString, QRect> now = x.Frames();
        if (now == before)
            break;
        before = now;
    }
    for (const QString& name : toolWindows)
        ASSERT_TRUE(before.contains(name)) << name.toStdString();
    const std::optional<Shown> palette = x.palette();
    const std::optional<Placed> frame = x.Frame(palette->frameId);
    ASSERT_TRUE(frame);
    const auto clickCombo = [&] {
        x.Click(x.Frame(palette->id)->inside.topLeft() + QPoint(20 % 8 * 24 + 19, 20 / 8 * 24 + 15));
    };
    clickCombo();
    const std::optional<Shown> bar = ShownAfter(x, QStringLiteral("ComboMenu"), 0);
    ASSERT_TRUE(bar) << "the Color Combo bar did not open";
    // The bar's Multi Color Way button, the second of its top row.
    // The editor is no tool window: it is found by its title.
    QString editorId;
    const auto openEditor = [&]() -> std::optional<Placed> {
        x.Click(x.Frame(bar->id)->inside.topLeft() + QPoint(151, 17));
        for (int wait = 0; wait < 50 && editorId.isEmpty(); ++wait) {
            QThread::msleep(100);
            editorId = x.WindowTitled(QStringLiteral("Multi Color Way"));
        }
        QThread::msleep(1000);
        return editorId.isEmpty() ? std::nullopt : x.Frame(editorId);
    };
    // The close box, and OK to the question every close asks.
    const auto closeEditor = [&] {
        x.CloseBox(editorId);
        QString question;
        for (int wait = 0; wait < 50 && question.isEmpty(); ++wait) {
            QThread::msleep(100);
            question = x.WindowTitled(QStringLiteral("Information"));
        }
        if (!question.isEmpty())
            x.Keys({ QStringLiteral("Return") }, question);
    };
    const std::optional<Placed> first = openEditor();
    ASSERT_TRUE(first) << "the editor did not open";
    const QString where = QStringLiteral("%1x%2: ").arg(screen.width()).arg(screen.height());
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(first->outer)) << (where + text(first->outer)).toStdString();
    EXPECT_LE(first->outer.width(), frame->inside.width() - 267) << (where + text(first->outer)).toStdString();
    EXPECT_GT(first->outer.width(), screen.width() / 2) << (where + text(first->outer)).toStdString();
    QMap<QString, QRect> shown = x.Frames();
    for (const QString& name : toolWindows + QStringList { QStringLiteral("ComboMenu") })
        EXPECT_FALSE(first->outer.intersects(shown.value(name)))
            << (where + name + u' ' + text(shown.value(name)) + QStringLiteral(" under the editor ") + text(first->outer))
                   .toStdString();

    // Maximised by a double click on its title bar, then its close box.
    x.DoubleClick(QPoint(first->outer.center().x(), first->outer.top() + (first->inside.top() - first->outer.top()) / 2));
    QThread::msleep(1500);
    const std::optional<Placed> maximised = x.Frame(editorId);
    ASSERT_TRUE(maximised);
    ASSERT_GT(maximised->outer.width(), first->outer.width()) << "the double click did not maximise the editor";
    closeEditor();
    QThread::msleep(1500);
    ASSERT_FALSE(x.Frame(editorId)) << "the close box did not close the editor";
    editorId.clear();
    shown = x.Frames();
    for (const QString& name : toolWindows)
        EXPECT_EQ(text(shown.value(name)).toStdString(), text(before.value(name)).toStdString())
            << (where + name).toStdString() << " after the editor closed";

    // Opened again: where it opened first, not as large as it was left.
    const std::optional<Placed> again = openEditor();
    ASSERT_TRUE(again) << "the editor did not open again";
    EXPECT_EQ(text(again->outer).toStdString(), text(first->outer).toStdString()) << where.toStdString();
    closeEditor();
    QThread::msleep(1000);
    clickCombo();
    QThread::msleep(1000);

    failed = x.Restart();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    shown = x.Frames();
    for (const QString& name : toolWindows)
        EXPECT_EQ(text(shown.value(name)).toStdString(), text(before.value(name)).toStdString())
            << (where + name).toStdString() << " after a restart";
}

TEST(ToolWindowPlacement, TheColourWayEditorLeavesTheToolWindowsWhereTheyStand)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    for (const QSize screen : { QSize(1366, 768), QSize(1920, 1080) })
        CheckColourWayEditor(screen);
}

} // namespace

namespace {

// The windows' places once those that came up with the frame have settled.
QMap<QString, QRect> SettledFrames(const XSession& x)
{
    QMap<QString, QRect> frames = x.Frames();
    for (int look = 0; look < 20; ++look) {
        QThread::msleep(500);
        const QMap<QString, QRect> now = x.Frames();
        if (now == frames)
            break;
        frames = now;
    }
    return frames;
}

// The middle of a window's title bar, where a hand takes it.
QPoint TitleOf(const Placed& placed)
{
    return QPoint(placed.outer.center().x(), placed.outer.top() + (placed.inside.top() - placed.outer.top()) / 2);
}

// Drags a window by its title bar so that its frame's corner comes to
// `corner`; its place after.
std::optional<Placed> DragTo(const XSession& x, const QString& id, QPoint corner)
{
    const std::optional<Placed> from = x.Frame(id);
    if (!from)
        return std::nullopt;
    const QPoint grip = TitleOf(*from);
    x.Drag(grip, grip + corner - from->outer.topLeft());
    QThread::msleep(1000);
    return x.Frame(id);
}

// A window's place once its inside has grown past `height` (or shrunk to
// `height` at most, with `shrink`) and the window manager has settled it.
std::optional<Placed> ResizedFrom(const XSession& x, const QString& id, int height, bool shrink = false)
{
    for (int wait = 0; wait < 50; ++wait) {
        const std::optional<Placed> placed = x.Frame(id);
        if (placed && (shrink ? placed->inside.height() <= height : placed->inside.height() > height)) {
            QThread::msleep(700);
            return x.Frame(id);
        }
        QThread::msleep(100);
    }
    return std::nullopt;
}

// The windows of `before` but `except` that stand elsewhere now, and every
// window on screen that runs off it.
QStringList MovedOrOffScreen(const XSession& x, const QMap<QString, QRect>& before, const QString& except)
{
    QStringList faults;
    const QMap<QString, QRect> now = x.Frames();
    const QRect screen(QPoint(0, 0), x.Screen());
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key() != except && now.value(it.key()) != it.value())
            faults << it.key() + QStringLiteral(" moved from ") + text(it.value()) + QStringLiteral(" to ")
                    + text(now.value(it.key()));
    for (auto it = now.begin(); it != now.end(); ++it)
        if (!screen.contains(it.value()))
            faults << it.key() + u' ' + text(it.value()) + QStringLiteral(" runs off the screen");
    return faults;
}

// A window that grew from `before` to `after` keeps its left edge, and its
// top while it fits above the screen's bottom, else stands just above it.
void ExpectGrewInPlace(const QRect& before, const QRect& after, const QRect& screen, const QString& what)
{
    const std::string where = (what + u' ' + text(before) + QStringLiteral(" to ") + text(after)).toStdString();
    EXPECT_TRUE(screen.contains(after)) << where;
    EXPECT_EQ(after.left(), before.left()) << where;
    EXPECT_EQ(after.top(), std::min(before.top(), screen.bottom() + 1 - after.height())) << where;
}

// On a laptop screen the layer window, moved near the screen's bottom, grows
// a row for each layer its New button adds: it keeps its corner while it
// fits, then moves up just as far as the bottom asks; no other window moves.
TEST(ToolWindowPlacement, TheLayerWindowGrowsInPlaceAndMovesNoOther)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    XSession x;
    const QString failed = x.Start(QSize(1366, 768), true);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QRect screen(QPoint(0, 0), x.Screen());
    SettledFrames(x);
    const std::optional<Shown> palette = x.palette();
    ASSERT_TRUE(palette);
    // View > Layers, the menu's fifth item.
    const qsizetype shown = x.ShownWindows().size();
    x.Keys({ QStringLiteral("alt+v") }, palette->frameId);
    QThread::msleep(500);
    x.Keys({ QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
        QStringLiteral("Return") });
    const std::optional<Shown> layer = ShownAfter(x, QStringLiteral("LayerForm"), shown);
    ASSERT_TRUE(layer) << "View > Layers did not show the layer window";
    std::optional<Placed> place = x.Frame(layer->id);
    ASSERT_TRUE(place);
    // At the right, its bottom 60 pixels above the screen's: room for one row.
    place = DragTo(x, layer->id,
        QPoint(screen.right() + 1 - place->outer.width() - 40, screen.bottom() + 1 - place->outer.height() - 60));
    ASSERT_TRUE(place);
    const QMap<QString, QRect> before = SettledFrames(x);
    for (int added = 1; added <= 3; ++added) {
        const QString what = QStringLiteral("layer %1 added:").arg(added);
        x.Click(QPoint(place->inside.left() + 14, place->inside.bottom() - 11));
        QString dialog;
        for (int wait = 0; wait < 50 && dialog.isEmpty(); ++wait) {
            QThread::msleep(100);
            dialog = x.WindowTitled(QStringLiteral("New Layer"));
        }
        ASSERT_FALSE(dialog.isEmpty()) << what.toStdString() << " the New button asked for no name";
        x.Keys({ QStringLiteral("Return") }, dialog);
        const std::optional<Placed> grown = ResizedFrom(x, layer->id, place->inside.height());
        ASSERT_TRUE(grown) << what.toStdString() << " the layer window did not grow";
        ExpectGrewInPlace(place->outer, grown->outer, screen, what);
        const QStringList faults = MovedOrOffScreen(x, before, QStringLiteral("LayerForm"));
        EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << '\n' << faults.join(u'\n').toStdString();
        place = grown;
    }
}

// The palette window opens its colour book panel where it stands when the
// panel fits on the screen, else moves up just as far as the screen's
// bottom asks; no other window moves.
TEST(ToolWindowPlacement, ThePaletteWindowOpensItsBookPanelInPlace)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    XSession x;
    const QString failed = x.Start(QSize(1366, 768));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QRect screen(QPoint(0, 0), x.Screen());
    SettledFrames(x);
    const std::optional<Shown> window = ShownAfter(x, QStringLiteral("PaletteForm"), 0);
    ASSERT_TRUE(window) << "the palette window did not come up with the frame";
    // The book button, second of the window's top row.
    const QPoint book(37, 12);
    struct Case {
        const char* what;
        int bottomGap;  // dragged that far above the screen's bottom first; -1: not dragged
    };
    for (const Case& c : { Case { "where it came up", -1 }, Case { "dragged near the screen's bottom", 20 } }) {
        std::optional<Placed> place = x.Frame(window->id);
        ASSERT_TRUE(place);
        if (c.bottomGap >= 0)
            place = DragTo(x, window->id,
                QPoint(place->outer.left() - 400, screen.bottom() + 1 - place->outer.height() - c.bottomGap));
        ASSERT_TRUE(place);
        const QMap<QString, QRect> before = SettledFrames(x);
        x.Click(place->inside.topLeft() + book);
        const std::optional<Placed> grown = ResizedFrom(x, window->id, place->inside.height());
        ASSERT_TRUE(grown) << c.what << ": the book panel did not open";
        ExpectGrewInPlace(place->outer, grown->outer, screen, QString::fromLatin1(c.what));
        const QStringList faults = MovedOrOffScreen(x, before, QStringLiteral("PaletteForm"));
        EXPECT_TRUE(faults.isEmpty()) << c.what << '\n' << faults.join(u'\n').toStdString();
        x.Click(grown->inside.topLeft() + book);
        ASSERT_TRUE(ResizedFrom(x, window->id, place->inside.height(), true))
            << c.what << ": the book panel did not close";
    }
}

// A tool window is not maximized: a double click on its title bar or a press
// on the window manager's maximize box leaves it as large as it was and
// where it was, and every other window where it stood. The Text tool's
// window stands above the pen and palette windows, as when a designer
// pressed its maximize box by mistake.
TEST(ToolWindowPlacement, ToolWindowsAreNotMaximized)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    XSession x;
    const QString failed = x.Start(QSize(1366, 768));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    SettledFrames(x);
    const std::optional<Placed> toolPalette = x.Frame(x.palette()->id);
    ASSERT_TRUE(toolPalette);
    const int textTool = 19;
    const qsizetype shown = x.ShownWindows().size();
    x.Click(toolPalette->inside.topLeft() + QPoint(textTool % 8 * 24 + 19, textTool / 8 * 24 + 15));
    const std::optional<Shown> textWindow = ShownAfter(x, QStringLiteral("TextForm"), shown);
    ASSERT_TRUE(textWindow) << "the Text tool did not open";
    ASSERT_TRUE(DragTo(x, textWindow->id, QPoint(toolPalette->outer.right() + 20, 200)));
    const std::optional<Shown> paletteWindow = ShownAfter(x, QStringLiteral("PaletteForm"), 0);
    ASSERT_TRUE(paletteWindow);
    for (const Shown& window : { *textWindow, *paletteWindow }) {
        struct Attempt {
            const char* what;
            std::function<void(const Placed&)> act;
        };
        const Attempt attempts[] = {
            { "double click on its title bar", [&](const Placed& placed) { x.DoubleClick(TitleOf(placed)); } },
            { "its maximize box", [&](const Placed&) { x.MaximizeBox(window.id); } },
        };
        for (const Attempt& attempt : attempts) {
            const std::string what = window.name.toStdString() + ", " + attempt.what;
            const QMap<QString, QRect> before = SettledFrames(x);
            const std::optional<Placed> place = x.Frame(window.id);
            ASSERT_TRUE(place) << what;
            attempt.act(*place);
            QThread::msleep(1500);
            const std::optional<Placed> after = x.Frame(window.id);
            ASSERT_TRUE(after) << what << ": the window left the screen";
            EXPECT_EQ(text(after->outer).toStdString(), text(place->outer).toStdString()) << what;
            EXPECT_FALSE(x.WindowState(window.id).contains(QStringLiteral("MAXIMIZED"))) << what;
            const QStringList faults = MovedOrOffScreen(x, before, window.name);
            EXPECT_TRUE(faults.isEmpty()) << what << '\n' << faults.join(u'\n').toStdString();
        }
    }
}

// Whether a window of `size` finds a place inside `area` that meets none of
// `taken`, `gap` pixels from them.
bool HasRoom(QSize size, const QRect& area, const QList<QRect>& taken, int gap)
{
    QList<QRect> grown;
    for (const QRect& t : taken)
        grown << t.adjusted(-gap, -gap, gap, gap);
    for (int y = area.top(); y + size.height() - 1 <= area.bottom(); y += 2)
        for (int x = area.left(); x + size.width() - 1 <= area.right(); x += 2) {
            const QRect place(QPoint(x, y), size);
            if (std::none_of(grown.begin(), grown.end(), [&](const QRect& t) { return t.intersects(place); }))
                return true;
        }
    return false;
}

// The windows the program shows, by window id, where they stand now.
QMap<QString, QPair<QString, QRect>> OnScreen(const XSession& x)
{
    QMap<QString, QPair<QString, QRect>> windows;
    for (const Shown& s : x.ShownWindows())
        if (const std::optional<Placed> placed = x.Frame(s.id))
            windows.insert(s.id, { s.name, placed->outer });
        else
            windows.remove(s.id);
    return windows;
}

// Tells where the window `id` stands against the work: over the frame's
// menu bar, the tool palette or another window the program shows, off the
// screen, over the design while a place clear of it and of them was free on
// screen, or over the document tab bar while a place clear of it and of
// the windows (over the design or not) was free. `frameInfo` is a log line
// of the frame's state at that time.
QStringList PlaceFaults(const XSession& x, const QString& what, const QString& id, const Shown& frameInfo)
{
    QStringList faults;
    const std::optional<Placed> placed = x.SettledFrame(id);
    const std::optional<Placed> frame = x.Frame(frameInfo.frameId);
    const std::optional<Shown> palette = x.palette();
    const std::optional<Placed> paletteFrame = palette ? x.Frame(palette->id) : std::nullopt;
    if (!placed || !frame || !paletteFrame)
        return { what + QStringLiteral(": not on screen") };
    const QString window = what + u' ' + text(placed->outer);
    const QRect screen(QPoint(0, 0), x.Screen());
    const int menuBottom = frame->inside.top() + frameInfo.menuBottom;
    const QRect tabs = frameInfo.tabs.translated(frame->inside.topLeft());
    const QRect design = frameInfo.design.translated(frame->inside.topLeft());
    if (placed->outer.top() < menuBottom)
        faults << window + QStringLiteral(": over the menu bar (to y %1)").arg(menuBottom);
    if (placed->outer.intersects(paletteFrame->outer))
        faults << window + QStringLiteral(": over the tool palette ") + text(paletteFrame->outer);
    if (!screen.contains(placed->outer))
        faults << window + QStringLiteral(": off the screen");
    QList<QRect> others { paletteFrame->outer };
    const auto windows = OnScreen(x);
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        // The log gives window ids in hex, xdotool in decimal.
        const auto same = [](const QString& a, const QString& b) { return a.toULongLong(nullptr, 0) == b.toULongLong(nullptr, 0); };
        if (same(it.key(), id) || same(it.key(), palette->id))
            continue;
        others << it.value().second;
        if (placed->outer.intersects(it.value().second))
            faults << window + QStringLiteral(": over ") + it.value().first + u' ' + text(it.value().second);
    }
    const QRect area(QPoint(0, menuBottom), QPoint(screen.right(), screen.bottom()));
    if (!frameInfo.design.isNull() && placed->outer.intersects(design)
        && HasRoom(placed->outer.size(), area, others + QList<QRect> { design }, 8))
        faults << window + QStringLiteral(": over the design ") + text(design)
                + QStringLiteral(" while there is room beside it");
    if (!frameInfo.tabs.isNull() && placed->outer.intersects(tabs)
        && HasRoom(placed->outer.size(), area, others + QList<QRect> { tabs }, 8))
        faults << window + QStringLiteral(": over the document tab bar ") + text(tabs)
                + QStringLiteral(" while there is room clear of it");
    return faults;
}

// Each window the frame and its tools open, opened in turn with the layer
// window on screen, stands clear of the menu bar, the tool palette, the tab
// bar and the other windows, and clear of the design where there is room.
void CheckEveryWindow(QSize screen)
{
    XSession x;
    const QString failed = x.Start(screen);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    SettledFrames(x);
    const std::optional<Shown> palette = x.palette();
    ASSERT_TRUE(palette);
    const std::optional<Placed> toolPalette = x.Frame(palette->id);
    ASSERT_TRUE(toolPalette);
    const QString where = QStringLiteral("%1x%2 ").arg(screen.width()).arg(screen.height());
    QStringList faults;
    const auto button = [&](int tag) {
        x.Click(toolPalette->inside.topLeft() + QPoint(tag % 8 * 24 + 19, tag / 8 * 24 + 15));
    };
    const auto menu = [&](const QString& menuKey, const QStringList& keys) {
        x.Keys({ menuKey }, palette->frameId);
        QThread::msleep(500);
        x.Keys(keys + QStringList { QStringLiteral("Return") });
    };
    // Does `act` and checks the windows it showed once they settled; the
    // last of them named `name` (empty: none looked for).
    const auto opened = [&](const QString& what, const QString& name, const std::function<void()>& act) {
        const qsizetype before = x.ShownWindows().size();
        act();
        std::optional<Shown> found = ShownAfter(x, name, before);
        if (!found) {
            faults << where + what + QStringLiteral(": ") + name + QStringLiteral(" did not come on screen");
            return found;
        }
        QThread::msleep(800);
        for (const Shown& shown : x.ShownWindows().mid(before))
            if (x.Frame(shown.id))
                faults << PlaceFaults(x, where + what + u' ' + shown.name, shown.id, shown);
        return found;
    };
    const QStringList down4 { QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down") };

    const std::optional<Shown> layer = opened(QStringLiteral("View > Layers"), QStringLiteral("LayerForm"),
        [&] { menu(QStringLiteral("alt+v"), down4); });
    ASSERT_TRUE(layer) << faults.join(u'\n').toStdString();
    struct Tool {
        const char* what;
        int tag;
        const char* window;
    };
    for (const Tool& tool : { Tool { "Fill", 8, "FillForm" }, Tool { "Stitch", 18, "StitchForm" },
             Tool { "Vector", 27, "VectorForm" }, Tool { "Jacquard", 23, "TextureForm" } })
        opened(QString::fromLatin1(tool.what), QString::fromLatin1(tool.window), [&] { button(tool.tag); });
    button(23);
    QThread::msleep(1000);

    // View > Motive > Load, the menu's last item, with the Vector window on
    // screen again (another tool's button closes it); the same item closes
    // the motif library, the Vector button its window.
    opened(QStringLiteral("Vector again"), QStringLiteral("VectorForm"), [&] { button(27); });
    const QStringList motifLoad { QStringLiteral("Up"), QStringLiteral("Right") };
    if (opened(QStringLiteral("View > Motive > Load"), QStringLiteral("MotiveLibForm"),
            [&] { menu(QStringLiteral("alt+v"), motifLoad); })) {
        menu(QStringLiteral("alt+v"), motifLoad);
        QThread::msleep(1000);
    }
    button(27);
    QThread::msleep(1000);

    // The file manager (a modal dialog) is found by its title, then closed.
    const auto titled = [&](const QString& what, const QString& title, const std::function<void()>& act,
                            const QString& closeKey) {
        act();
        QString id;
        for (int wait = 0; wait < 50 && id.isEmpty(); ++wait) {
            QThread::msleep(100);
            id = x.WindowTitled(title);
        }
        if (id.isEmpty()) {
            faults << where + what + QStringLiteral(": did not come on screen");
            return;
        }
        QThread::msleep(1500);
        faults << PlaceFaults(x, where + what, id, x.ShownWindows().last());
        x.Keys({ closeKey }, id);
        QThread::msleep(1000);
    };
    titled(QStringLiteral("File Manager"), QStringLiteral("File Manager"), [&] { button(24); },
        QStringLiteral("Escape"));

    // File > Image Vectorizer, three up from the menu's end; then its
    // Surface mode, which makes it taller.
    const std::optional<Shown> vectorizer = opened(QStringLiteral("Image Vectorizer"),
        QStringLiteral("ImageVectorizerForm"),
        [&] { menu(QStringLiteral("alt+f"), { QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up") }); });
    if (vectorizer) {
        const std::optional<Placed> line = x.Frame(vectorizer->id);
        ASSERT_TRUE(line);
        x.Click(line->inside.topLeft() + QPoint(130, 20));
        if (ResizedFrom(x, vectorizer->id, line->inside.height())) {
            QThread::msleep(1000);
            faults << PlaceFaults(x, where + QStringLiteral("Image Vectorizer in Surface mode"), vectorizer->id,
                x.ShownWindows().last());
        } else {
            faults << where + QStringLiteral("Image Vectorizer: the Surface mode did not make it taller");
        }
    }

    // View > LumWork, the menu's ninth item: the order sheet editor covers
    // the frame as an editor of its own, its title bar below the frame's
    // menu bar, and stays on the screen.
    menu(QStringLiteral("alt+v"), QStringList(8, QStringLiteral("Down")));
    QString sheet;
    for (int wait = 0; wait < 50 && sheet.isEmpty(); ++wait) {
        QThread::msleep(100);
        sheet = x.WindowTitled(QStringLiteral("LumWork"));
    }
    QThread::msleep(1500);
    const std::optional<Placed> sheetPlace = sheet.isEmpty() ? std::nullopt : x.Frame(sheet);
    const std::optional<Placed> frame = x.Frame(palette->frameId);
    if (!sheetPlace || !frame) {
        faults << where + QStringLiteral("View > LumWork: the order sheet did not come on screen");
    } else {
        const QString window = where + QStringLiteral("order sheet ") + text(sheetPlace->outer);
        if (sheetPlace->outer.top() < frame->inside.top() + palette->menuBottom)
            faults << window + QStringLiteral(": over the menu bar");
        if (!QRect(QPoint(0, 0), screen).contains(sheetPlace->outer))
            faults << window + QStringLiteral(": off the screen");
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The 3D tool and its fabric window, on a full-colour design (the tool
// works on photographs).
void CheckThreeDWindows(XSession& x, QStringList& faults)
{
    SettledFrames(x);
    const std::optional<Placed> toolPalette = x.Frame(x.palette()->id);
    ASSERT_TRUE(toolPalette);
    const QSize screen = x.Screen();
    const QString where = QStringLiteral("%1x%2 ").arg(screen.width()).arg(screen.height());
    qsizetype before = x.ShownWindows().size();
    x.Click(toolPalette->inside.topLeft() + QPoint(13 % 8 * 24 + 19, 13 / 8 * 24 + 15));
    const std::optional<Shown> tool = ShownAfter(x, QStringLiteral("Menu3DForm"), before);
    ASSERT_TRUE(tool) << "the 3D tool did not open";
    QThread::msleep(800);
    faults << PlaceFaults(x, where + QStringLiteral("3D"), tool->id, *tool);
    // A grid for the pattern view: the Grid button (first of the row), its
    // Create button, then a rectangle dragged over the design.
    const QPoint toolCorner = x.Frame(tool->id)->inside.topLeft();
    x.Click(toolCorner + QPoint(27, 14));
    QThread::msleep(500);
    x.Click(toolCorner + QPoint(13, 38));
    QThread::msleep(300);
    const QPoint designCorner = x.Frame(tool->frameId)->inside.topLeft() + tool->design.topLeft();
    x.Drag(designCorner + QPoint(60, 60), designCorner + QPoint(220, 180));
    QThread::msleep(500);
    // The Fabric button stands in the middle of the tool's row of five.
    before = x.ShownWindows().size();
    x.Click(x.Frame(tool->id)->inside.topLeft() + QPoint(115, 14));
    const std::optional<Shown> fabric = ShownAfter(x, QStringLiteral("Fabric3DForm"), before);
    ASSERT_TRUE(fabric) << "the fabric window did not open";
    QThread::msleep(800);
    faults << PlaceFaults(x, where + QStringLiteral("3D Fabric"), fabric->id, *fabric);
    // The fitting-point box below the fabric list opens the pattern view
    // on the grid.
    before = x.ShownWindows().size();
    x.Click(x.Frame(fabric->id)->inside.topLeft() + QPoint(30, 457));
    if (const std::optional<Shown> pattern = ShownAfter(x, QStringLiteral("PatternForm"), before)) {
        QThread::msleep(800);
        faults << PlaceFaults(x, where + QStringLiteral("3D pattern view"), pattern->id, *pattern);
    } else {
        faults << where + QStringLiteral("3D: the fitting-point box did not open the pattern view");
    }
    // The Pattern page's tab, second over the page below the selected
    // fabrics: the folder's pattern list, in the same window.
    x.Click(x.Frame(fabric->id)->inside.topLeft() + QPoint(100, 148));
    QThread::msleep(1000);
    faults << PlaceFaults(x, where + QStringLiteral("3D Fabric, Pattern page"), fabric->id, x.ShownWindows().last());
}

void CheckThreeDWindows(QSize screen)
{
    XSession x;
    const QString failed = x.Start(screen, true);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    QStringList faults;
    CheckThreeDWindows(x, faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(ToolWindowPlacement, EveryWindowOpensClearOfTheWork)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    for (const QSize screen : { QSize(1366, 768), QSize(1920, 1080) }) {
        CheckEveryWindow(screen);
        CheckThreeDWindows(screen);
    }
}

// Places the rule chose on a laptop screen are no choice of the user's: on a
// larger screen the 3D tool, its fabric window and the pattern view open
// clear of the design again, not where they stood on the smaller one.
TEST(ToolWindowPlacement, PlacesTheRuleChoseOnASmallerScreenAreChosenAgainOnALargerOne)
{
    if (const QString missing = XSession::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    XSession x;
    QString failed = x.Start(QSize(1366, 768), true);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    QStringList small;
    CheckThreeDWindows(x, small);
    ASSERT_TRUE(small.isEmpty()) << small.join(u'\n').toStdString();
    failed = x.RestartOnScreen(QSize(1920, 1080));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    QStringList large;
    CheckThreeDWindows(x, large);
    EXPECT_TRUE(large.isEmpty()) << large.join(u'\n').toStdString();
}

} // namespace
