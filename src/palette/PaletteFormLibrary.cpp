// The palette window's library panel: the choice of library, the colour
// guide, the library windows beside it, the Search page (a code typed puts
// the library colour into the chosen entry), the Find page (the library
// colour nearest to the chosen entry) and the Print page's locations.
//
// The library windows are made on first use and kept; every call to one is
// skipped while it does not exist.
#include "palette/PaletteForm.h"

#include "colour/ColorBooks.h"
#include "colour/ColorConversions.h"
#include "colour/DezudezColor.h"
#include "colour/Palette.h"
#include "colour/PrinterColor.h"
#include "colour/StandardColor.h"
#include "colour_controls/ColorLibrary_F.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "foundation/DrawnGlyph.h"
#include "palette/PaletteGlyphs.h"
#include "colour_controls/EditMask.h"
#include "colour_controls/UserColor_F.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "palette/KShape.h"
#include "palette/PaletteCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

namespace {

// Items of the "Palette" section used here.
enum LibraryText {
    // The values go straight to Strings.GetString, so they follow the numbering of the text
    // section: an item cannot be renumbered or the gaps closed up here without the matching change
    // in the texts.
    LibTxtColorGuide = 1,
    LibTxtSearch = 4,
    LibTxtFind = 5,
    LibTxtCode = 6,
    LibTxtLocation = 7,
    LibTxtSubfolders = 8,
    LibTxtNotFound = 9,
    LibTxtFound = 10,
    LibTxtDisplay = 11,
    LibTxtChipSize = 12,
    LibTxtPrint = 13,
    LibTxtBook = 14,
    LibTxtStartPage = 15,
    LibTxtPages = 16,
    LibTxtStart = 17,
    LibTxtEmptyBook = 32,
};
// Read from MessageStrings, not from Strings like the LibTxt items, so this number belongs to a
// different list.
constexpr int MessageNoSuchCode = 19;
constexpr int LibraryPanelHeight = 240;
constexpr int LibraryWhite = 0xFFFFFF;

// The kinds of the combo's entries, in order.
constexpr int ComboKinds[] = { LibraryPantone, LibraryPrinter, LibraryStandard, LibraryDezudez, LibraryUser };

const QString PrinterMask = QStringLiteral("99-99:99;1");
const QString DezudezMask = QStringLiteral("99-9999;1");

// Only the printer and Dezudez kinds have a fixed code pattern. The other kinds, the colour guide
// included, return a null string, and SelectLibraryKind passes that on to SetEditMask in the same
// way.
QString maskOfKind(int kind)
{
    if (kind == LibraryPrinter)
        return PrinterMask;
    if (kind == LibraryDezudez)
        return DezudezMask;
    return QString();
}

uint32_t refOf(uint8_t r, uint8_t g, uint8_t b)
{
    return PackRGB(r, g, b);
}

// Page, column and row count from 0 here, while TPrinterColor::FindByCode and selectPrinterCell
// count from 1, so callers convert. SetPosition takes the row before the column, the reverse of
// this parameter order. The call also leaves the shared book standing on the colour:
// rzbtLibrarySearchOKClick reads GetIndex and GetRow straight afterwards and depends on that.
uint32_t printerColourRef(TPrinterColor& printer, int page, int column, int row)
{
    printer.SetPosition(uint16_t(page), uint16_t(row), uint16_t(column));
    uint8_t r = 0, g = 0, b = 0;
    HLSToRGB(printer.Hue, printer.Lightness, printer.Saturation, r, g, b);
    return refOf(r, g, b);
}

// Makes a printer colour (column and row from 1) the grid's current cell:
// the grid runs the hue columns down and the lightness rows across.
void selectPrinterCell(TColorLibraryForm& window, int column, int row)
{
    if (window.StringGrid)
        window.StringGrid->setCurrentCell(column, row);
}

// A null window is accepted, so callers can pass the global window pointers without first checking
// that the window has been made. A window being shown is also raised, which brings one that is
// already visible but covered to the front.
void setVisibleWindow(QWidget* window, bool shown)
{
    if (!window)
        return;
    window->setVisible(shown);
    if (shown)
        window->raise();
}

QToolButton* libraryButton(QWidget* parent, const char* name, const QString& glyph, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(glyph);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    return button;
}

QLabel* libraryLabel(QWidget* parent, const char* name, const QRect& place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}

QLineEdit* libraryEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// ---- building ------------------------------------------------------------------------

void TPaletteForm::buildLibraryPanel()
{
    // The panel is a child of the form and the other widgets are children of the panel, so Qt
    // deletes them with the form. The signals are connected separately in connectLibraryPanel,
    // which needs these widgets to exist; filling the controls here therefore sets off none of its
    // handlers.
    PanelLibrary = new QFrame(this);
    PanelLibrary->setObjectName(QStringLiteral("PanelLibrary"));
    PanelLibrary->setGeometry(0, PanelTop, FormWidth, LibraryPanelHeight);
    SearchPanel = new QFrame(PanelLibrary);
    SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
    SearchPanel->setGeometry(0, 0, FormWidth, 26);
    sbColorGuide = libraryButton(SearchPanel, "sbColorGuide", QString(), true);
    PutGlyphOnButton(sbColorGuide, PaletteGlyph(TPaletteGlyph::ColourGuide));
    sbColorGuide->setGeometry(2, 2, 22, 22);
    sbDisplayLibrary = libraryButton(SearchPanel, "sbDisplayLibrary", QString(), true);
    PutGlyphOnButton(sbDisplayLibrary, PaletteGlyph(TPaletteGlyph::DisplayLibrary));
    sbDisplayLibrary->setGeometry(26, 2, 22, 22);
    LabelBook = new QLabel(SearchPanel);
    LabelBook->setGeometry(50, 4, 34, 18);
    rzcomboboxLibrary = new QComboBox(SearchPanel);
    rzcomboboxLibrary->setObjectName(QStringLiteral("rzcomboboxLibrary"));
    // The order of these items must match ComboKinds: ComboLibraryKind turns the current index
    // into a kind by position alone. Index 3, for example, is "VQ Dezudez" and gives
    // LibraryDezudez.
    rzcomboboxLibrary->addItems({ QStringLiteral("PANTONE® Color"), QStringLiteral("Printer Color"),
        QStringLiteral("VQ Standard"), QStringLiteral("VQ Dezudez"), QStringLiteral("User Color") });
    rzcomboboxLibrary->setGeometry(84, 2, FormWidth - 86, 22);
    PageControlLibrary = new QTabWidget(PanelLibrary);
    PageControlLibrary->setObjectName(QStringLiteral("PageControlLibrary"));
    PageControlLibrary->setGeometry(0, 28, FormWidth, LibraryPanelHeight - 28);
    buildLibraryPages();
    // The panel starts both disabled and hidden, so whatever brings it up has to enable it as well
    // as show it.
    PanelLibrary->setEnabled(false);
    PanelLibrary->hide();
    // The folder can be set only after buildLibraryPages has made the edit. The Find page's copy
    // is not filled here, because the mirroring is not connected yet; connectLibraryPanel copies
    // the text across at its end.
    if (!ColorFolder.isEmpty())
        rzedLocateSearch->setText(ColorFolder);
}

void TPaletteForm::buildLibraryPages()
{
    TabSheetLibrarySearch = new QWidget;
    TabSheetLibrarySearch->setObjectName(QStringLiteral("TabSheetLibrarySearch"));
    TabSheetLibraryFinder = new QWidget;
    TabSheetLibraryFinder->setObjectName(QStringLiteral("TabSheetLibraryFinder"));
    TabSheetLibraryPrint = new QWidget;
    TabSheetLibraryPrint->setObjectName(QStringLiteral("TabSheetLibraryPrint"));
    // The order of the tabs is fixed by setLibraryTexts, which captions them by index 0, 1 and 2.
    // Elsewhere the pages are recognised by widget pointer. The English captions stand until
    // setLibraryTexts replaces them, and addTab makes the tab widget the owner of each page.
    PageControlLibrary->addTab(TabSheetLibrarySearch, QStringLiteral("Search"));
    PageControlLibrary->addTab(TabSheetLibraryFinder, QStringLiteral("Find"));
    PageControlLibrary->addTab(TabSheetLibraryPrint, QStringLiteral("Print"));

    QWidget* s = TabSheetLibrarySearch;
    LabelLocateSearch = libraryLabel(s, "LabelLocateSearch", QRect(2, 2, 196, 16));
    rzedLocateSearch = libraryEdit(s, "rzedLocateSearch");
    rzedLocateSearch->setGeometry(2, 18, 170, 22);
    rzbitbtnLocateSearch = libraryButton(s, "rzbitbtnLocateSearch", QStringLiteral("..."), false);
    rzbitbtnLocateSearch->setGeometry(174, 18, 24, 22);
    CheckBoxSearch = new QCheckBox(s);
    CheckBoxSearch->setObjectName(QStringLiteral("CheckBoxSearch"));
    CheckBoxSearch->setGeometry(2, 42, 196, 20);
    LabelCodeSearch = libraryLabel(s, "LabelCodeSearch", QRect(2, 66, 120, 16));
    // This edit already exists and is only moved onto the page. Qt hides a widget when its parent
    // changes, so without the show() below it would stay invisible. rzedLocatePrint on the Print
    // page is handled the same way.
    rzedLibrarySearch->setParent(s);
    rzedLibrarySearch->setGeometry(2, 82, 120, 22);
    rzedLibrarySearch->show();
    ShapeLibrarySearch = new TKShape(s);
    ShapeLibrarySearch->setObjectName(QStringLiteral("ShapeLibrarySearch"));
    ShapeLibrarySearch->setGeometry(126, 66, 72, 48);
    ShapeLibrarySearch->SetBrushColor(LibraryWhite);
    // The result takes the page's width under the swatch: the message of an
    // empty book needs three lines of it.
    LabelLibrarySearch = libraryLabel(s, "LabelLibrarySearch", QRect(2, 116, 196, 42));
    LabelLibrarySearch->setWordWrap(true);
    LabelLibrarySearch->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rzbtLibrarySearchOK = new QPushButton(s);
    rzbtLibrarySearchOK->setObjectName(QStringLiteral("rzbtLibrarySearchOK"));
    rzbtLibrarySearchOK->setGeometry(2, 160, 60, 24);
    // O.K is enabled only by librarySearchResult, once a search has found a colour.
    rzbtLibrarySearchOK->setEnabled(false);

    QWidget* f = TabSheetLibraryFinder;
    LabelCodeFinder = libraryLabel(f, "LabelCodeFinder", QRect(2, 2, 196, 16));
    LabelLibraryFinder = libraryLabel(f, "LabelLibraryFinder", QRect(2, 18, 196, 20));
    LabelLocateFinder = libraryLabel(f, "LabelLocateFinder", QRect(2, 42, 196, 16));
    rzedLocateFinder = libraryEdit(f, "rzedLocateFinder");
    rzedLocateFinder->setGeometry(2, 58, 170, 22);
    rzbitbtnLocateFinder = libraryButton(f, "rzbitbtnLocateFinder", QStringLiteral("..."), false);
    rzbitbtnLocateFinder->setGeometry(174, 58, 24, 22);
    CheckBoxFinder = new QCheckBox(f);
    CheckBoxFinder->setObjectName(QStringLiteral("CheckBoxFinder"));
    CheckBoxFinder->setGeometry(2, 82, 196, 20);
    ShapeLibraryFinder = new TKShape(f);
    ShapeLibraryFinder->setObjectName(QStringLiteral("ShapeLibraryFinder"));
    ShapeLibraryFinder->setGeometry(2, 106, 196, 46);
    ShapeLibraryFinder->SetBrushColor(LibraryWhite);

    QWidget* p = TabSheetLibraryPrint;
    ComboBoxSize = new QComboBox(p);
    ComboBoxSize->setObjectName(QStringLiteral("ComboBoxSize"));
    ComboBoxSize->setGeometry(2, 2, 100, 22);
    // Fills the still empty combo with the two-size list; PageControlLibraryChange switches to
    // three sizes for the user library.
    setPrintSizes(2);
    rzedStart = libraryEdit(p, "rzedStart");
    rzedStart->setGeometry(2, 28, 60, 22);
    rzedStart->setText(QStringLiteral("1"));
    rzedNumber = libraryEdit(p, "rzedNumber");
    rzedNumber->setGeometry(66, 28, 60, 22);
    rzedNumber->setText(QStringLiteral("1"));
    rzedLocatePrint->setParent(p);
    rzedLocatePrint->setGeometry(2, 54, 170, 22);
    rzedLocatePrint->show();
    rzbitbtnLocatePrint = libraryButton(p, "rzbitbtnLocatePrint", QStringLiteral("..."), false);
    rzbitbtnLocatePrint->setGeometry(174, 54, 24, 22);
    rzbtLibraryPrintStart = new QPushButton(p);
    rzbtLibraryPrintStart->setObjectName(QStringLiteral("rzbtLibraryPrintStart"));
    rzbtLibraryPrintStart->setGeometry(2, 80, 80, 24);

    // The form sees the events of these edits before the edits do. That matters for keys such as
    // Enter, which a QLineEdit would otherwise handle itself or pass on to its parent.
    for (QWidget* w : { static_cast<QWidget*>(rzedLibrarySearch), static_cast<QWidget*>(rzedLocateSearch),
             static_cast<QWidget*>(rzedLocateFinder), static_cast<QWidget*>(rzedStart),
             static_cast<QWidget*>(rzedNumber) })
        w->installEventFilter(this);
}

// Swaps the list of chip sizes between two and three entries; a count other than 3 gives the
// two-entry list. When the list already has the wanted length it is left alone, so the size the
// user chose survives a return to the Print page. The index means different things in the two
// lists: 1 is "Large" of two but "Medium" of three, which is why a rebuilt list goes back to 0.
void TPaletteForm::setPrintSizes(int count)
{
    if (ComboBoxSize->count() == count)
        return;
    // Clearing and refilling would otherwise announce several index changes, among them the -1 of
    // the empty list.
    const QSignalBlocker block(ComboBoxSize);
    ComboBoxSize->clear();
    if (count == 3)
        ComboBoxSize->addItems({ QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large") });
    else
        ComboBoxSize->addItems({ QStringLiteral("Small"), QStringLiteral("Large") });
    ComboBoxSize->setCurrentIndex(0);
}

// Needs the panel to be built already, and may be called again to put the captions into another
// language. The edits on the Print page have no labels of their own, so their texts appear as tool
// tips.
void TPaletteForm::setLibraryTexts()
{
    auto text = [&](int i) { return Strings.GetString(i); };
    sbColorGuide->setToolTip(text(LibTxtColorGuide));
    sbDisplayLibrary->setToolTip(text(LibTxtDisplay));
    LabelBook->setText(text(LibTxtBook));
    PageControlLibrary->setTabText(0, text(LibTxtSearch));
    PageControlLibrary->setTabText(1, text(LibTxtFind));
    PageControlLibrary->setTabText(2, text(LibTxtPrint));
    CheckBoxSearch->setText(text(LibTxtSubfolders));
    CheckBoxFinder->setText(text(LibTxtSubfolders));
    for (QLabel* label : { LabelLocateSearch, LabelLocateFinder })
        label->setText(text(LibTxtLocation));
    for (QLabel* label : { LabelCodeSearch, LabelCodeFinder })
        label->setText(text(LibTxtCode));
    rzedLocatePrint->setToolTip(text(LibTxtLocation));
    ComboBoxSize->setToolTip(text(LibTxtChipSize));
    rzedStart->setToolTip(text(LibTxtStartPage));
    rzedNumber->setToolTip(text(LibTxtPages));
    rzbtLibraryPrintStart->setText(text(LibTxtStart));
    rzbtLibrarySearchOK->setText(QStringLiteral("O.K"));
}

// To be called once, after buildLibraryPanel: a second call would connect each signal again and
// run its handler twice per click.
void TPaletteForm::connectLibraryPanel()
{
    connect(sbColorGuide, &QToolButton::clicked, this, [this] { sbColorGuideClick(); });
    connect(sbDisplayLibrary, &QToolButton::clicked, this, [this] { sbDisplayLibraryClick(); });
    // activated is sent only when the user picks an entry, so setting the combo's index in code
    // does not select a library.
    connect(rzcomboboxLibrary, &QComboBox::activated, this, [this] { rzcomboboxLibraryChange(); });
    // textEdited ignores changes made by the program. The clear() in SelectLibraryKind and the one
    // after a failed search therefore start no new search.
    connect(rzedLibrarySearch, &QLineEdit::textEdited, this, [this] { rzedLibrarySearchChange(); });
    connect(rzbtLibrarySearchOK, &QPushButton::clicked, this, [this] { rzbtLibrarySearchOKClick(); });
    connect(PageControlLibrary, &QTabWidget::currentChanged, this, [this] { PageControlLibraryChange(); });
    // The two locations, and the two subfolder boxes, mirror each other.
    auto mirror = [this](QLineEdit* from, QLineEdit* to) {
        // The comparison ends the exchange: a text typed on one page is set on the other, whose
        // own textChanged then finds both equal and stops. It also keeps the cursor of the edit
        // being typed in from being moved by a needless setText.
        connect(from, &QLineEdit::textChanged, this, [to](const QString& text) {
            if (to->text() != text)
                to->setText(text);
        });
    };
    mirror(rzedLocateSearch, rzedLocateFinder);
    mirror(rzedLocateFinder, rzedLocateSearch);
    // No comparison is needed for the boxes, since toggled is sent only when the state really
    // changes; the second box's signal asks the first for the state it already has.
    connect(CheckBoxSearch, &QCheckBox::toggled, CheckBoxFinder, &QCheckBox::setChecked);
    connect(CheckBoxFinder, &QCheckBox::toggled, CheckBoxSearch, &QCheckBox::setChecked);
    connect(rzbitbtnLocateSearch, &QToolButton::clicked, this, [this] { rzbitbtnLocateClick(); });
    connect(rzbitbtnLocateFinder, &QToolButton::clicked, this, [this] { rzbitbtnLocateClick(); });
    connect(rzbitbtnLocatePrint, &QToolButton::clicked, this, [this] { rzbitbtnLocatePrintClick(); });
    connect(rzbtLibraryPrintStart, &QPushButton::clicked, this, [this] { rzbtLibraryPrintStartClick(); });
    // Brings the Find page level with the folder put into the Search page before the mirroring was
    // connected.
    rzedLocateFinder->setText(rzedLocateSearch->text());
}

// ---- the library windows ------------------------------------------------------------

namespace {

// The windows are made children of the palette's parent where it has one, so they are deleted with
// that parent and not with the palette. A palette without a parent owns them itself.
QWidget* libraryWindowOwner(QWidget* palette)
{
    return palette->parentWidget() ? palette->parentWidget() : palette;
}

// Returns the one shared window, making it on the first call. The new window is not shown here;
// callers decide that, and code that must not create a window tests the global pointer instead.
TColorLibraryForm* colourLibraryWindow(QWidget* palette)
{
    if (!ColorLibraryForm)
        ColorLibraryForm = new TColorLibraryForm(libraryWindowOwner(palette));
    return ColorLibraryForm;
}

TUserColorLibForm* userLibraryWindow(QWidget* palette)
{
    if (!UserColorLibForm)
        UserColorLibForm = new TUserColorLibForm(libraryWindowOwner(palette));
    return UserColorLibForm;
}

TDTPColorLibraryForm* bookWindow(QWidget* palette)
{
    if (!DTPColorLibraryForm)
        DTPColorLibraryForm = new TDTPColorLibraryForm(libraryWindowOwner(palette));
    return DTPColorLibraryForm;
}

} // namespace

// An index of -1, which a combo without a selection reports, is clamped to 0 and gives
// LibraryPantone. The colour guide is not among the entries, so LibraryNone is never returned.
int TPaletteForm::ComboLibraryKind() const
{
    const int entry = std::clamp(rzcomboboxLibrary->currentIndex(), 0, 4);
    return ComboKinds[entry];
}

// Gives callers a book window in which a book has been chosen. LibraryNameComboBxCloseUp, the
// handler for a choice in that window's own list, runs only when the window is made here; an
// existing window keeps the book it has.
TDTPColorLibraryForm* TPaletteForm::bookWindowWithBook()
{
    if (DTPColorLibraryForm)
        return DTPColorLibraryForm;
    TDTPColorLibraryForm* book = bookWindow(this);
    book->LibraryNameComboBxCloseUp();
    return book;
}

TUserColorLibForm* TPaletteForm::userLibraryWindowMade() { return userLibraryWindow(this); }

void TPaletteForm::hideLibraryWindows()
{
    setVisibleWindow(ColorLibraryForm, false);
    setVisibleWindow(UserColorLibForm, false);
    setVisibleWindow(DTPColorLibraryForm, false);
}

// Shows the window that belongs to the current LibraryKind, making it if necessary. The branches
// do not hide every other window: the Pantone one hides none. sbDisplayLibraryClick therefore
// calls hideLibraryWindows first.
void TPaletteForm::showLibraryWindow()
{
    if (LibraryKind == LibraryPantone) {
        setVisibleWindow(bookWindow(this), true);
    } else if (LibraryKind == LibraryUser) {
        setVisibleWindow(ColorLibraryForm, false);
        setVisibleWindow(userLibraryWindow(this), true);
    } else {
        setVisibleWindow(UserColorLibForm, false);
        // The window lays a library out only while it is shown.
        TColorLibraryForm* window = colourLibraryWindow(this);
        setVisibleWindow(window, true);
        // The kind is set again although SelectLibraryKind may already have set it, because that
        // can have happened while the window was hidden. Only the colour guide is given the canvas
        // image; the printer, Standard and Dezudez libraries get a null pointer.
        window->SetLibraryKind(LibraryKind, LibraryKind == LibraryNone ? CanvasImage() : nullptr);
    }
}

void TPaletteForm::refreshLibraryPage()
{
    if (ColorLibraryForm)
        ColorLibraryForm->RefreshPage();
}

// ---- choosing a library -------------------------------------------------------------

void TPaletteForm::ResetLibraryLayout()
{
    SearchPanel->lower();
    resize(FormWidth, PanelLibrary->height() + CollapsedBottom);
}

// The single place where the library changes, reached from the combo and the colour guide button.
// It first resets the panel to the Search page with an empty code and no result, then enables the
// controls the new kind can use, and last shows or hides the library windows. LibraryNone stands
// for the colour guide, which has no searchable codes.
void TPaletteForm::SelectLibraryKind(int kind)
{
    // Saved before LibraryKind is overwritten, since the Pantone case below has to know whether
    // the library was already chosen.
    const int previous = LibraryKind;
    ResetLibraryLayout();
    LibraryKind = kind;
    // Leaving another page sends currentChanged and runs PageControlLibraryChange at once.
    // LibraryKind is already the new one by then, and for the Search page that handler does
    // nothing.
    PageControlLibrary->setCurrentWidget(TabSheetLibrarySearch);
    // The mask is changed before the edit is cleared, so the empty field is left in the form of
    // the new library's codes and nothing of the old code stays in it.
    SetEditMask(rzedLibrarySearch, maskOfKind(kind));
    rzedLibrarySearch->clear();
    const bool guide = kind == LibraryNone;
    const bool user = kind == LibraryUser;
    PageControlLibrary->setEnabled(!guide);
    // Folder and subfolder box apply to the user library alone, whose colours are looked for in
    // files; the other libraries are searched in a book already loaded.
    for (QWidget* w : { static_cast<QWidget*>(rzedLocateSearch), static_cast<QWidget*>(rzedLocateFinder),
             static_cast<QWidget*>(rzbitbtnLocateSearch), static_cast<QWidget*>(rzbitbtnLocateFinder),
             static_cast<QWidget*>(CheckBoxSearch), static_cast<QWidget*>(CheckBoxFinder) })
        w->setEnabled(user);
    rzedLocatePrint->setEnabled(user || kind == LibraryPantone);
    rzbitbtnLocatePrint->setEnabled(user || kind == LibraryPantone);
    rzedLibrarySearch->setEnabled(!guide);
    // A code found belongs to the library it was found in: O.K would write
    // a colour of the new library that was never searched.
    librarySearchResult(false, LibraryWhite);
    const bool display = sbDisplayLibrary->isChecked();
    switch (kind) {
    case LibraryPrinter:
    case LibraryStandard:
    case LibraryDezudez:
        setVisibleWindow(UserColorLibForm, false);
        setVisibleWindow(DTPColorLibraryForm, false);
        if (display)
            setVisibleWindow(colourLibraryWindow(this), true);
        else
            setVisibleWindow(ColorLibraryForm, false);
        // Done after the window has been shown, as its layout depends on being visible. A window
        // that exists but stays hidden is told the kind too; one that was never made is not
        // created just for this.
        if (ColorLibraryForm)
            ColorLibraryForm->SetLibraryKind(kind, nullptr);
        // -1 means that no colour has been found, and O.K refuses to write while it stands. The
        // reset matters most for BookSearchPage, which the Standard and Dezudez books share: a
        // page found in one would otherwise be looked up in the other.
        if (kind == LibraryPrinter)
            PrinterSearchPage = -1;
        else
            BookSearchPage = -1;
        break;
    case LibraryUser:
        setVisibleWindow(ColorLibraryForm, false);
        setVisibleWindow(DTPColorLibraryForm, false);
        // The window is made even if it is not to be displayed, because the user library's search
        // and find both work through it.
        userLibraryWindow(this);
        setVisibleWindow(UserColorLibForm, display);
        break;
    case LibraryPantone:
        // Only a change to Pantone from another library makes the window, loads its book and sets
        // its visibility. Choosing Pantone again leaves the window and the book chosen in it
        // untouched.
        if (previous != LibraryPantone) {
            TDTPColorLibraryForm* book = bookWindow(this);
            book->LibraryNameComboBxCloseUp();
            setVisibleWindow(book, display);
        }
        setVisibleWindow(UserColorLibForm, false);
        setVisibleWindow(ColorLibraryForm, false);
        BookSearchPage = -1;
        break;
    // The colour guide. Its window is shown whether or not the display button is down, since the
    // guide consists of that window.
    default: {
        setVisibleWindow(UserColorLibForm, false);
        setVisibleWindow(DTPColorLibraryForm, false);
        TColorLibraryForm* window = colourLibraryWindow(this);
        setVisibleWindow(window, true);
        window->SetLibraryKind(LibraryNone, CanvasImage());
        break;
    }
    }
}

void TPaletteForm::rzcomboboxLibraryChange()
{
    // setChecked does not send clicked, so sbColorGuideClick is not run as well and the library is
    // selected once only.
    if (sbColorGuide->isChecked())
        sbColorGuide->setChecked(false);
    SelectLibraryKind(ComboLibraryKind());
}

// The button has already changed state when clicked arrives. Releasing it goes back to the library
// named in the combo, which the guide leaves unchanged.
void TPaletteForm::sbColorGuideClick()
{
    SelectLibraryKind(sbColorGuide->isChecked() ? int(LibraryNone) : ComboLibraryKind());
}

// Switches the library window on or off without changing LibraryKind, the code typed or the search
// result.
void TPaletteForm::sbDisplayLibraryClick()
{
    if (sbDisplayLibrary->isChecked()) {
        hideLibraryWindows();
        showLibraryWindow();
        return;
    }
    // ExitForm has to come before the hiding below, while the window is still on screen.
    if (LibraryKind <= LibraryDezudez && ColorLibraryForm)
        ColorLibraryForm->ExitForm();
    hideLibraryWindows();
}

// ---- the Search page ----------------------------------------------------------------

void TPaletteForm::librarySearchResult(bool found, uint32_t rgb)
{
    LabelLibrarySearch->setText(Strings.GetString(found ? LibTxtFound : LibTxtNotFound));
    ShapeLibrarySearch->SetBrushColor(found ? rgb : uint32_t(LibraryWhite));
    librarySearchFound_ = found;
    rzbtLibrarySearchOK->setEnabled(found && !toolHoldsStep_);
}

// Scrolls so that the found page is the third of the five in view, or as near to that as the ends
// allow. With 12 pages, page index 6 gives top 4; index 11 would give 9 and is held at 7, the last
// full view; index 1 would give -1 and becomes 0. A book of fewer than five pages gives a negative
// limit, which the final max also turns into 0.
void TPaletteForm::scrollBookWindow(int pageIndex, int pageCount)
{
    if (!ColorLibraryForm || !ColorLibraryForm->ScrollBarPantone)
        return;
    int top = pageIndex - 2;
    if (top > pageCount - 5)
        top = pageCount - 5;
    top = std::max(top, 0);
    ColorLibraryForm->ScrollBarPantone->setValue(top);
}

// Runs on each edit of the code and searches the current library. What it finds is kept in the
// members of that library (page, column and row; page and entry; or a whole colour), and
// rzbtLibrarySearchOKClick later writes from those. A blank code is not searched and leaves the
// result shown as it was.
void TPaletteForm::rzedLibrarySearchChange()
{
    const QString text = rzedLibrarySearch->text();
    if (text.isEmpty() || IsBlankMaskText(text))
        return;
    bool found = false;
    uint32_t rgb = LibraryWhite;
    switch (LibraryKind) {
    case LibraryPrinter: {
        int page = 0, column = 0, row = 0;
        if (PrinterColorBook && TPrinterColor::FindByCode(text, page, column, row)) {
            found = true;
            PrinterSearchPage = page;
            PrinterSearchColumn = column;
            PrinterSearchRow = row;
            // The code's numbers count from 1. Page 5, column 3, row 2 turns the window to page 4,
            // selects grid cell 3, 2 and reads the colour at page 4, column 2, row 1. The search
            // works without the window, which is only brought into line when it exists.
            if (ColorLibraryForm) {
                ColorLibraryForm->SetPrinterPage(page - 1);
                selectPrinterCell(*ColorLibraryForm, column, row);
            }
            rgb = printerColourRef(*PrinterColorBook, page - 1, column - 1, row - 1);
        }
        break;
    }
    case LibraryStandard:
    case LibraryDezudez: {
        // A book whose file was not supplied has nothing to find: say so.
        const int pages = LibraryKind == LibraryStandard ? (StandardColorBook ? StandardColorBook->GetPageCount() : 0)
                                                         : (DezudezColorBook ? DezudezColorBook->GetPageCount() : 0);
        if (pages == 0) {
            librarySearchResult(false, rgb);
            // Must follow librarySearchResult, which writes the ordinary "not found" text into the
            // same label. Since the text differs from that one, Enter does not bring up the
            // message about an unknown code.
            LabelLibrarySearch->setText(Strings.GetString(LibTxtEmptyBook));
            return;
        }
        int page = -1, entry = -1, count = 0;
        uint8_t r = 0, g = 0, b = 0;
        if (LibraryKind == LibraryStandard && StandardColorBook
            && StandardColorBook->FindByName(text, page, entry)) {
            const auto& e = StandardColorBook->GetPage(page).Entries.at(size_t(entry));
            r = e.Red, g = e.Green, b = e.Blue, count = StandardColorBook->GetPageCount();
            found = true;
        } else if (LibraryKind == LibraryDezudez && DezudezColorBook
            && DezudezColorBook->FindByName(text, page, entry)) {
            const auto& e = DezudezColorBook->GetPage(page).Entries.at(size_t(entry));
            r = e.Red, g = e.Green, b = e.Blue, count = DezudezColorBook->GetPageCount();
            found = true;
        }
        if (found) {
            // Page and entry are kept as indexes from 0, not as the printed numbers. O.K looks the
            // entry up again, as it needs the page's and the entry's own numbers besides the
            // colour.
            BookSearchPage = page;
            BookSearchEntry = entry;
            scrollBookWindow(page, count);
            rgb = refOf(r, g, b);
        }
        break;
    }
    case LibraryUser:
        if (UserColorLibForm
            && UserColorLibForm->FindColor(
                text, rzedLocateSearch->text(), CheckBoxSearch->isChecked(), UserSearchColor)) {
            rgb = UserSearchColor.GetColorRef();
            found = true;
        }
        break;
    case LibraryPantone:
        if (!DTPColorLibraryForm || DTPColorLibraryForm->BookIsEmpty()) {
            librarySearchResult(false, rgb);
            LabelLibrarySearch->setText(Strings.GetString(LibTxtEmptyBook));
            return;
        }
        // The two false arguments ask for a new search, forward; PageUp and PageDown pass true as
        // the last one to go on from the current entry.
        if (DTPColorLibraryForm->SearchColor(text, &BookSearchColor, false, false)) {
            rgb = BookSearchColor.GetColorRef();
            found = true;
        }
        break;
    default:
        break;
    }
    librarySearchResult(found, rgb);
    refreshLibraryPage();
}

// Enter acts on the result of the search already made while typing: it reports a code not found,
// or presses O.K for one that was. With neither the case, as for an empty book or while a tool
// holds its step, it does nothing.
void TPaletteForm::rzedLibrarySearchKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The label's text serves as the state here, so the comparison works only while
        // librarySearchResult writes exactly this string.
        if (LabelLibrarySearch->text() == Strings.GetString(LibTxtNotFound)) {
            // Label and code are emptied before the dialog opens, so the user returns to a clear
            // field, and a second Enter does not repeat the message.
            LabelLibrarySearch->clear();
            rzedLibrarySearch->clear();
            TMessageRequest request;
            request.Kind = mtInformation;
            request.Text = MessageStrings.GetString(MessageNoSuchCode);
            request.Buttons = mbOK;
            RunMessageDialog(request);
        } else if (rzbtLibrarySearchOK->isEnabled()) {
            rzbtLibrarySearchOKClick();
            // The code stays selected: the next one typed replaces it, where
            // the full mask would take no more.
            rzedLibrarySearch->selectAll();
        }
        return;
    }
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && LibraryKind == LibraryPantone && DTPColorLibraryForm) {
        // The book is searched on from its current entry, backward (PageUp) or forward.
        const bool found = DTPColorLibraryForm->SearchColor(rzedLibrarySearch->text(), &BookSearchColor,
            key == Qt::Key_PageUp, true);
        librarySearchResult(found, BookSearchColor.GetColorRef());
    }
}

// Writes the found colour into the chosen palette entry. Each case checks what it needs first,
// then records the undo step and only then changes the entry; the common end drops the step if
// nothing changed, or else applies the palette. Enter in the code field also comes here, so the
// conditions are tested again and not left to the button's state.
void TPaletteForm::rzbtLibrarySearchOKClick()
{
    TPalette* palette = DIB256Palette->GetPalette();
    if (!palette || toolHoldsStep_)
        return;
    const uint8_t index = uint8_t(DIB256Palette->GetChoiceIndex());
    // The entry is recorded for the colour undo only when it is written.
    switch (LibraryKind) {
    case LibraryPrinter: {
        // The stored page counts from 1, so both the -1 of a fresh selection and 0 are refused.
        if (!PrinterColorBook || PrinterSearchPage < 1)
            return;
        const uint32_t rgb = printerColourRef(*PrinterColorBook, PrinterSearchPage - 1, PrinterSearchColumn - 1,
            PrinterSearchRow - 1);
        PushColorUndo(0);
        // GetIndex and GetRow describe the position that printerColourRef has just set in the
        // book, so that call has to stay ahead of this one. The colour is taken apart from the low
        // byte upward: 0x204060 is passed as 0x60, 0x40, 0x20.
        DIB256Palette->SetPrinterColor(index, PrinterColorBook->GetIndex(), PrinterColorBook->GetRow(),
            uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16));
        break;
    }
    case LibraryStandard:
    case LibraryDezudez: {
        if (BookSearchPage < 0)
            return;
        if (LibraryKind == LibraryStandard && StandardColorBook) {
            const auto& page = StandardColorBook->GetPage(BookSearchPage);
            const auto& e = page.Entries.at(size_t(BookSearchEntry));
            PushColorUndo(0);
            DIB256Palette->SetVQStandardColor(index, page.Number, uint8_t(e.Number), e.Red, e.Green, e.Blue);
        } else if (LibraryKind == LibraryDezudez && DezudezColorBook) {
            const auto& page = DezudezColorBook->GetPage(BookSearchPage);
            const auto& e = page.Entries.at(size_t(BookSearchEntry));
            PushColorUndo(0);
            DIB256Palette->SetVQDezudezColor(index, page.Number, uint8_t(e.Number), e.Red, e.Green, e.Blue);
        } else {
            return;
        }
        break;
    }
    case LibraryUser:
        // The found colour, or the one the user has made current since in
        // the user colour window when the search showed its library there.
        if (UserColorLibForm && UserColorLibForm->FoundShown)
            UserColorLibForm->GetCurrentColor(UserSearchColor);
        PushColorUndo(0);
        DIB256Palette->SetUserColor(index, UserSearchColor);
        DIB256Palette->update();
        break;
    case LibraryPantone:
        PushColorUndo(0);
        DIB256Palette->SetPantoneColor2(index, BookSearchColor);
        break;
    default:
        return;
    }
    // If the entry already held this colour, the step just recorded is taken back and the palette
    // is neither marked as changed nor applied again.
    if (DropColorUndoIfUnchanged(1))
        return;
    ColorChanged = true;
    ApplyPaletteChange();
    refreshFGColor();
    refreshLibraryPage();
}

// ---- the Find page ------------------------------------------------------------------

void TPaletteForm::libraryFindResult(bool found, const QString& text, uint32_t rgb)
{
    LabelLibraryFinder->setText(found ? text : Strings.GetString(LibTxtNotFound));
    ShapeLibraryFinder->SetBrushColor(found ? rgb : uint32_t(LibraryWhite));
}

namespace {

// The find label of a located user colour.
QString userColourText(const TColorData& colour)
{
    QString code;
    switch (colour.GetKind()) {
    case ColorKindStandard:
        code = QStringLiteral("(VQ Standard) %1").arg(ColorDisplayName(colour));
        break;
    case ColorKindDezudez:
        code = QStringLiteral("(VQ Dezudez) %1").arg(ColorDisplayName(colour));
        break;
    case ColorKindPlain:
        if (colour.Page != 0)
            code = QStringLiteral("(PrinterColor) %1").arg(TPrinterColor::GetCodeText(colour.Page, colour.Number));
        else
            code = QStringLiteral("(Normal) %1 - %2 - %3")
                       .arg(255 - colour.GetRed())
                       .arg(255 - colour.GetGreen())
                       .arg(255 - colour.GetBlue());
        break;
    default:
        break;
    }
    const QString file = colour.GetFileName();
    if (!file.isEmpty())
        return QStringLiteral("[%1]  %2").arg(file, code);
    return colour.GetKind() == ColorKindDtp ? ColorDisplayName(colour) : QString();
}

} // namespace

// Looks up the library colour nearest to the palette entry at index and shows it on the Find page.
// The entry itself is not changed, and neither are the members holding the Search page's result,
// so O.K still writes the colour searched by code.
void TPaletteForm::FindInLibrary(int index)
{
    const TPalette* palette = DIB256Palette->GetPalette();
    if (!palette)
        return;
    const TColorData& chosen = palette->GetColorData(index);
    const uint8_t red = chosen.GetRed(), green = chosen.GetGreen(), blue = chosen.GetBlue();
    switch (LibraryKind) {
    case LibraryPrinter: {
        int column = 0, row = 0, page = -1;
        if (!PrinterColorBook || !PrinterColorBook->FindNearest(red, green, blue, column, row, page)) {
            libraryFindResult(false, QString(), 0);
            break;
        }
        const uint32_t rgb = printerColourRef(*PrinterColorBook, page, column, row);
        if (ColorLibraryForm) {
            ColorLibraryForm->SetPrinterPage(page);
            // FindNearest counts from 0, unlike FindByCode, so the page and the colour are used as
            // they come and only the grid cell is moved up by one: column 2, row 1 selects cell 3,
            // 2.
            selectPrinterCell(*ColorLibraryForm, column + 1, row + 1);
        }
        libraryFindResult(true,
            QString::asprintf(" %d-%d-%d", 255 - int(rgb & 0xFF), 255 - int(rgb >> 8 & 0xFF), 255 - int(rgb >> 16)),
            rgb);
        break;
    }
    case LibraryStandard:
    case LibraryDezudez: {
        int page = -1, entry = -1;
        if (LibraryKind == LibraryStandard && StandardColorBook
            && StandardColorBook->FindNearest(red, green, blue, page, entry)) {
            const auto& e = StandardColorBook->GetPage(page).Entries.at(size_t(entry));
            scrollBookWindow(page, StandardColorBook->GetPageCount());
            libraryFindResult(true, StandardColorBook->GetEntryName(e), refOf(e.Red, e.Green, e.Blue));
        } else if (LibraryKind == LibraryDezudez && DezudezColorBook
            && DezudezColorBook->FindNearest(red, green, blue, page, entry)) {
            const auto& e = DezudezColorBook->GetPage(page).Entries.at(size_t(entry));
            scrollBookWindow(page, DezudezColorBook->GetPageCount());
            libraryFindResult(true, DezudezColorBook->GetEntryName(e), refOf(e.Red, e.Green, e.Blue));
        } else {
            libraryFindResult(false, QString(), 0);
        }
        break;
    }
    case LibraryUser: {
        TColorData located;
        if (UserColorLibForm
            && UserColorLibForm->LocateColor(PackRGB(blue, green, red), rzedLocateFinder->text(),
                CheckBoxFinder->isChecked(), located))
            libraryFindResult(true, userColourText(located), located.GetColorRef());
        else
            libraryFindResult(false, QString(), 0);
        break;
    }
    case LibraryPantone: {
        uint32_t colorRef = 0;
        QString text;
        TColorData record;
        if (DTPColorLibraryForm && DTPColorLibraryForm->FindNearestColor(blue, green, red, colorRef, &record, text)) {
            // Set directly and not through libraryFindResult, because a failure here has to leave
            // the label empty instead of reading "not found".
            LabelLibraryFinder->setText(text);
            ShapeLibraryFinder->SetBrushColor(colorRef);
        } else {
            // No book, or nothing in it: no result, and none left from before.
            LabelLibraryFinder->clear();
            ShapeLibraryFinder->SetBrushColor(LibraryWhite);
        }
        break;
    }
    default:
        break;
    }
    refreshLibraryPage();
}

// ---- the pages and locations --------------------------------------------------------

void TPaletteForm::PageControlLibraryChange()
{
    QWidget* page = PageControlLibrary->currentWidget();
    if (page == TabSheetLibraryFinder) {
        FindInLibrary(DIB256Palette->GetChoiceIndex());
        return;
    }
    if (page != TabSheetLibraryPrint)
        return;
    const bool display = sbDisplayLibrary->isChecked();
    switch (LibraryKind) {
    case LibraryPrinter:
        // Printer pages have no choice of chip size. The size list is left as it is, and the other
        // libraries enable the combo again.
        ComboBoxSize->setEnabled(false);
        rzedStart->setEnabled(true);
        rzedNumber->setEnabled(true);
        // GetPrinterPage counts from 0 and the field from 1. The page on view is proposed only
        // while the window is meant to be displayed; otherwise printing starts from page 1.
        rzedStart->setText(display && ColorLibraryForm ? QString::number(ColorLibraryForm->GetPrinterPage() + 1)
                                                       : QStringLiteral("1"));
        rzedNumber->setText(QStringLiteral("1"));
        break;
    case LibraryStandard:
    case LibraryDezudez: {
        setPrintSizes(2);
        ComboBoxSize->setEnabled(true);
        rzedStart->setEnabled(true);
        rzedNumber->setEnabled(true);
        int first = 0;
        // The scroll bar's value is the index of the topmost page, as scrollBookWindow sets it.
        // Without a displayed window the first page is used.
        if (display && ColorLibraryForm && ColorLibraryForm->ScrollBarPantone)
            first = ColorLibraryForm->ScrollBarPantone->value();
        uint16_t number = 0;
        if (LibraryKind == LibraryStandard && StandardColorBook && first < StandardColorBook->GetPageCount())
            number = StandardColorBook->GetPage(first).Number;
        else if (LibraryKind == LibraryDezudez && DezudezColorBook && first < DezudezColorBook->GetPageCount())
            number = DezudezColorBook->GetPage(first).Number;
        // The field takes the page's own number, which need not equal its index in the book. It
        // reads 0 when the book is absent or has no such page.
        rzedStart->setText(QString::number(number));
        rzedNumber->setText(QStringLiteral("1"));
        break;
    }
    case LibraryUser:
        setPrintSizes(3);
        ComboBoxSize->setEnabled(true);
        rzedStart->setEnabled(false);
        rzedNumber->setEnabled(false);
        break;
    // Unlike the cases above, the start page and the number of pages are not preset here and keep
    // what they last held.
    case LibraryPantone:
        setPrintSizes(2);
        ComboBoxSize->setEnabled(true);
        rzedStart->setEnabled(true);
        rzedNumber->setEnabled(true);
        break;
    default:
        break;
    }
}

// Shared by the buttons of the Search and Find pages. It need only handle the Search edit, because
// the mirroring carries the new folder to the other page.
void TPaletteForm::rzbitbtnLocateClick()
{
    QString start = rzedLocateSearch->text();
    // A folder typed by hand or deleted since would give the dialog no valid place to start, so
    // ColorFolder is used instead.
    if (start.isEmpty() || !QDir(start).exists())
        start = ColorFolder;
    QFileDialog dialog(this, QString(), start);
    dialog.setObjectName(QStringLiteral("SelectedFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    rzedLocateSearch->setText(dialog.selectedFiles().first());
}

// The same button has two uses: for a Pantone book it asks for the name to save the pages under
// and starts the output at once; otherwise it picks an existing user library file.
void TPaletteForm::rzbitbtnLocatePrintClick()
{
    const bool book = LibraryKind == LibraryPantone;
    QFileDialog dialog(this);
    dialog.setObjectName(book ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    if (book) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({ QStringLiteral("Bitmap(*.bmp)"), QStringLiteral("JPEG(*.jpg)"),
            QStringLiteral("Maxintosh PICT(*.pct)"), QStringLiteral("PC Paintbrush File Format(*.pcx)"),
            QStringLiteral("PNG(*.png)"), QStringLiteral("PSD(*.psd)"), QStringLiteral("SUN Paster(*.ras)"),
            QStringLiteral("Targa Image File(*.tga)"), QStringLiteral("TIFF uncomp(*.tif)") });
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("UserColorLib File(*.ucl)"));
    }
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString file = dialog.selectedFiles().first();
    if (book) {
        // The pages are saved under this name plus their own number and extension.
        SaveDialogFilterIndex = std::max(1, int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1);
        const QFileInfo info(file);
        // completeBaseName removes only the last extension, so "guide.v2.bmp" is kept as
        // "guide.v2" in the same folder.
        file = info.path() + u'/' + info.completeBaseName();
    }
    for (QLineEdit* edit : { rzedLocateFinder, rzedLocateSearch, rzedLocatePrint })
        edit->setText(file);
    // Comes after the edits are filled and SaveDialogFilterIndex is set, so name and format are in
    // place when the output begins. Start page and page count are passed as typed.
    if (book && DTPColorLibraryForm)
        DTPColorLibraryForm->PrintLibrary(ComboBoxSize->currentIndex(), rzedStart->text(), 2, 1, rzedNumber->text());
}
