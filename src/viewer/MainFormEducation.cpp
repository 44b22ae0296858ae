// Help > Education: the training movies, by subject. Each item plays one
// movie from its subject's folder under the configured movie folder.
#include "viewer/MainForm.h"

#include "foundation/ScreencamMovie.h"
#include "foundation/StringTable.h"

#include <QMenu>
#include <iterator>

namespace {

// Builds the Education menu under Help from constant tables and plays the movie that is picked.
// BuildEducationMenu walks the item table, creates the nested menus as it meets them, and gives
// each menu and action an object name and a first caption. SetEducationCaptions finds the same
// objects again by those names and puts in the texts of the string table, so it has an effect only
// once the menu is built. A triggered action passes through one of three methods, which put the
// subject's folder before the file name.
enum class TMovieSubject { Dezudez, Weave, Knit };

struct TMovieItem {
    TMovieSubject subject;
    const char* submenu;  // empty: directly under the subject
    // Becomes the action's object name. It must also stand in CaptionOrder, or the item keeps the
    // caption made from its file name.
    const char* name;
    const char* movie;
};

// The name links three tables: the submenu field of the movie items, this row, and the entry of
// CaptionOrder that later replaces the caption given here.
struct TMovieSubmenu {
    const char* name;
    const char* caption;
};

// The item of the frame's "Main" texts that captions each movie item and
// submenu, in menu order.
constexpr const char* CaptionOrder[] = {"N6", "Dezudez21", "Dezudez31", "Dezudez41", "Dezudez51", "N8", "N9", "N15", "N18", "N25", "Top1", "sub1", "N10", "N11", "N12", "N13", "N14", "N16", "N17", "N19", "CMY1", "HLS1", "N20", "N21", "N22", "N23", "N24", "N26", "N27", "N28", "N29", "N30", "N31", "N32", "N33", "N34", "N35", "N36", "N37", "N38", "N39", "N40", "N41", "N42", "N43", "N44", "N45", "N46", "N47", "N48", "N49", "N50", "N51", "N52", "N53", "N84", "Top2", "N77", "N78", "N79", "N80", "N81", "N82", "Weave21", "N54", "N57", "N63", "N55", "II1", "III1", "N56", "N58", "N59", "N60", "N61", "N62", "N64", "N65", "N66", "N67", "N68", "N69", "N70", "N71", "N72", "N83", "N73", "N74", "knit2", "knit3", "knit4", "Markchartform1", "Mark1", "N75", "knittingform1", "N76"};
// CaptionOrder[i] takes text item 60 + i: N6 at index 0 reads item 60, Top1 at index 10 reads item
// 70. Adding or removing a name in the middle shifts the caption of every name after it.
constexpr int FirstCaptionItem = 60;



// Each submenu named in MovieItems needs a row here, because BuildEducationMenu creates the menu
// only on a match and uses it straight afterwards. The order of these rows does not matter.
constexpr TMovieSubmenu Submenus[] = {
    { "N9", "Pen" }, { "N15", "View" }, { "N18", "Palette" }, { "N25", "Tool Palette" }, { "Top1", "Top Menus" },
    { "N54", "Yarn Design" }, { "N57", "Weave Structure Design" }, { "N63", "Fabric Design" },
};

using S = TMovieSubject;
// Row order is menu order. A submenu takes its place where its first row stands, so Pen follows
// the six items that sit directly under the subject.
constexpr TMovieItem MovieItems[] = {
    { S::Dezudez, "", "N6", "all_dezudez1.scm" }, { S::Dezudez, "", "Dezudez21", "all_dezudez2.scm" },
    { S::Dezudez, "", "Dezudez31", "all_dezudez3.scm" }, { S::Dezudez, "", "Dezudez41", "all_dezudez4.scm" },
    { S::Dezudez, "", "Dezudez51", "all_dezudez5.scm" }, { S::Dezudez, "", "N8", "start1.scm" },
    { S::Dezudez, "N9", "sub1", "pen1.scm" }, { S::Dezudez, "N9", "N10", "pen2.scm" },
    { S::Dezudez, "N9", "N11", "pen3.scm" }, { S::Dezudez, "N9", "N12", "pen4.scm" },
    { S::Dezudez, "N9", "N13", "pen5.scm" }, { S::Dezudez, "N9", "N14", "color_selection.scm" },
    { S::Dezudez, "N15", "N16", "view1.scm" }, { S::Dezudez, "N15", "N17", "view2.scm" },
    { S::Dezudez, "N18", "N19", "palette.scm" }, { S::Dezudez, "N18", "CMY1", "cmy.scm" },
    { S::Dezudez, "N18", "HLS1", "HLS.scm" }, { S::Dezudez, "N18", "N20", "color_library.scm" },
    { S::Dezudez, "N18", "N21", "color_file.scm" }, { S::Dezudez, "N18", "N22", "color_chart.scm" },
    { S::Dezudez, "N18", "N23", "protection.scm" }, { S::Dezudez, "N18", "N24", "color_undo.scm" },
    { S::Dezudez, "N25", "N26", "menu.scm" }, { S::Dezudez, "N25", "N27", "selection.scm" },
    { S::Dezudez, "N25", "N28", "copy_move.scm" }, { S::Dezudez, "N25", "N29", "color_change.scm" },
    { S::Dezudez, "N25", "N30", "clear.scm" }, { S::Dezudez, "N25", "N31", "color_group.scm" },
    { S::Dezudez, "N25", "N32", "repeat.scm" }, { S::Dezudez, "N25", "N33", "drawing.scm" },
    { S::Dezudez, "N25", "N34", "reproportion.scm" }, { S::Dezudez, "N25", "N35", "fill.scm" },
    { S::Dezudez, "N25", "N36", "spread_fill.scm" }, { S::Dezudez, "N25", "N37", "stipple.scm" },
    { S::Dezudez, "N25", "N38", "style.scm" }, { S::Dezudez, "N25", "N39", "pattern_repeat.scm" },
    { S::Dezudez, "N25", "N40", "stripe.scm" }, { S::Dezudez, "N25", "N41", "color_separate.scm" },
    { S::Dezudez, "N25", "N42", "stitch.scm" }, { S::Dezudez, "N25", "N43", "text.scm" },
    { S::Dezudez, "N25", "N44", "color_combo.scm" }, { S::Dezudez, "N25", "N45", "smooth.scm" },
    { S::Dezudez, "N25", "N46", "scratch.scm" }, { S::Dezudez, "N25", "N47", "jacquard.scm" },
    { S::Dezudez, "N25", "N48", "file.scm" }, { S::Dezudez, "N25", "N49", "printer.scm" },
    { S::Dezudez, "N25", "N50", "scanner.scm" }, { S::Dezudez, "N25", "N51", "undo.scm" },
    { S::Dezudez, "N25", "N52", "shadow.scm" }, { S::Dezudez, "N25", "N53", "layer.scm" },
    { S::Dezudez, "N25", "N84", "after_make.scm" },
    { S::Dezudez, "Top1", "Top2", "TOP.scm" }, { S::Dezudez, "Top1", "N77", "Tfile.scm" },
    { S::Dezudez, "Top1", "N78", "Tedit.scm" }, { S::Dezudez, "Top1", "N79", "Tview.scm" },
    { S::Dezudez, "Top1", "N80", "Twindow.scm" }, { S::Dezudez, "Top1", "N81", "Thelp.scm" },
    { S::Weave, "", "N82", "all_weave1.scm" }, { S::Weave, "", "Weave21", "all_weave2.scm" },
    { S::Weave, "N54", "N55", "yarn_making1.scm" }, { S::Weave, "N54", "II1", "yarn_making2.scm" },
    { S::Weave, "N54", "III1", "yarn_making3.scm" }, { S::Weave, "N54", "N56", "yarn_scan.scm" },
    { S::Weave, "N57", "N58", "setting.scm" }, { S::Weave, "N57", "N59", "sketch.scm" },
    { S::Weave, "N57", "N60", "selection(weave).scm" }, { S::Weave, "N57", "N61", "preview(weave).scm" },
    { S::Weave, "N57", "N62", "rotate(weave).scm" },
    { S::Weave, "N63", "N64", "yarn_table.scm" }, { S::Weave, "N63", "N65", "yarn_dye.scm" },
    { S::Weave, "N63", "N66", "yarn_arrange.scm" }, { S::Weave, "N63", "N67", "texture_table.scm" },
    { S::Weave, "N63", "N68", "texture_selection.scm" }, { S::Weave, "N63", "N69", "weaving.scm" },
    { S::Weave, "N63", "N70", "printer(weave).scm" }, { S::Weave, "N63", "N71", "yarn_brightness.scm" },
    { S::Weave, "N63", "N72", "weaving_window_file(weave).scm" },
    { S::Knit, "", "N83", "all_knit.scm" }, { S::Knit, "", "N73", "window(knit).scm" },
    { S::Knit, "", "N74", "copymove(knit).scm" }, { S::Knit, "", "knit2", "clear(knit).scm" },
    { S::Knit, "", "knit3", "repeat(knit).scm" }, { S::Knit, "", "knit4", "drawing(knit).scm" },
    { S::Knit, "", "Markchartform1", "markchartform.scm" }, { S::Knit, "", "Mark1", "mark_fill.scm" },
    { S::Knit, "", "N75", "resize_canvas.scm" }, { S::Knit, "", "knittingform1", "knitting.scm" },
    { S::Knit, "", "N76", "printer(knit).scm" },
};

// "color_selection.scm" reads "color selection" in the menu.
QString movieCaption(const char* movie)
{
    QString caption = QString::fromLatin1(movie);
    // Cuts the last four characters without looking at them, so every movie name must end in an
    // extension of that length, as .scm does.
    caption.chop(4);
    return caption.replace(u'_', u' ');
}

} // namespace

void TMainForm::BuildEducationMenu()
{
    Screencam1 = HelpItem->addMenu(QStringLiteral("Education"));
    Screencam1->setObjectName(QStringLiteral("Screencam1"));
    // Indexed by the value of TMovieSubject, so these menus and the names below must keep the
    // order of the enumerators.
    QMenu* subjects[] = { Screencam1->addMenu(QStringLiteral("DEZUDEZ")), Screencam1->addMenu(QStringLiteral("WEAVE")),
        Screencam1->addMenu(QStringLiteral("KNIT")) };
    const char* subjectNames[] = { "DEZUDEZ1", "WEAVE1", "KNIT1" };
    for (int i = 0; i < 3; ++i)
        subjects[i]->setObjectName(QLatin1String(subjectNames[i]));
    // Keyed by name alone, not by subject: a submenu name used under two subjects would put both
    // sets of items in the menu made first.
    std::map<QString, QMenu*> submenus;
    for (const TMovieItem& entry : MovieItems) {
        QMenu* parent = subjects[int(entry.subject)];
        if (*entry.submenu) {
            // A reference into the map: a new key starts as null, and the assignment below stores
            // the created menu for later rows with the same name.
            QMenu*& sub = submenus[QLatin1String(entry.submenu)];
            if (!sub) {
                for (const TMovieSubmenu& known : Submenus)
                    if (qstrcmp(known.name, entry.submenu) == 0)
                        sub = parent->addMenu(QLatin1String(known.caption));
                sub->setObjectName(QLatin1String(entry.submenu));
            }
            parent = sub;
        }
        QAction* action = parent->addAction(movieCaption(entry.movie));
        action->setObjectName(QLatin1String(entry.name));
        // The lambda runs long after this loop has ended, so it holds its own copies of the file
        // name and subject.
        const QString movie = QLatin1String(entry.movie);
        const TMovieSubject subject = entry.subject;
        connect(action, &QAction::triggered, this, [this, movie, subject] {
            if (subject == TMovieSubject::Dezudez)
                education(movie);
            else if (subject == TMovieSubject::Weave)
                educationweave(movie);
            else
                educationknit(movie);
        });
    }
}

// Makes a path relative to the movie folder, for example dezudez/pen1.scm; the two methods below
// do the same for their subjects.
void TMainForm::education(const QString& movie)
{
    PlayScreencamMovie(QStringLiteral("dezudez/") + movie);
}

void TMainForm::educationweave(const QString& movie)
{
    PlayScreencamMovie(QStringLiteral("weave/") + movie);
}

void TMainForm::educationknit(const QString& movie)
{
    PlayScreencamMovie(QStringLiteral("knit/") + movie);
}

// Can be run again, since it only overwrites texts. The Education menu and the three subject menus
// are not in CaptionOrder and keep their fixed titles.
void TMainForm::SetEducationCaptions()
{
    for (int i = 0; i < int(std::size(CaptionOrder)); ++i) {
        const QString text = StringTable.GetString(FirstCaptionItem + i);
        // An empty text leaves the caption from BuildEducationMenu in place, so an item never
        // turns blank.
        if (text.isEmpty())
            continue;
        // The search goes through all descendants of the frame, and every action or menu with the
        // name gets the text. Names therefore have to be unique within the frame, not just within
        // this menu.
        for (QObject* object : findChildren<QObject*>(QLatin1String(CaptionOrder[i]))) {
            if (auto* action = qobject_cast<QAction*>(object))
                action->setText(text);
            else if (auto* menu = qobject_cast<QMenu*>(object))
                menu->setTitle(text);
        }
    }
}
