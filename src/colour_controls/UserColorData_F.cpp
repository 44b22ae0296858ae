/*
 * Lets the user name a colour and either mix it with the HLS or CMY picker or look it up by code
 * in a colour book. Both ways end in the same state: CurrentColor holds red in bits 16 to 23,
 * swatch_ holds the shown colour with red in the low byte, and a book search also keeps the page
 * and entry it found. FormShow loads EditedColor into the controls, cbColorBookChange switches
 * between picking and searching, and sbOkDelClick checks the input and tells the owner through
 * OnNotify. The owner can then have ColorOf write the choice into a TColorData.
 */
#include "colour_controls/UserColorData_F.h"

#include "colour/ColorBooks.h"
#include "colour/ColorConversions.h"
#include "colour/ColorRecordStream.h"
#include "colour/DezudezColor.h"
#include "colour/DtpColorBook.h"
#include "colour/Pantone1000.h"
#include "colour/PantoneDezudez.h"
#include "colour/PrinterColor.h"
#include "colour/StandardColor.h"
#include "colour_controls/VQCMY.h"
#include "colour_controls/VQHLS.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/EditMask.h"
#include "colour_controls/UserColor_F.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>

namespace {

// Numbers of the dialog's texts in the UserColorData list that the constructor loads, so an entry
// cannot be renumbered here without changing that list too.
enum DataText {
    CaptionText = 0,
    NameText = 1,
    BookText = 2,
    SearchText = 3,
    NotFound = 4,
    Found = 5,
    FindFirst = 6,
    EmptyBook = 7
};

const QString PrinterMask = QStringLiteral("99-99:99;1");
const QString DezudezMask = QStringLiteral("99-9999;1");
// The order matters: an item's position in the list is taken directly as ColorBookKind, and
// FormShow selects an item by the same number.
const char* const BookKinds[] = { "Normal Color", "Printer Color", "VQ Standard Color", "VQ Dezudez Color",
    "PANTONE\u00AE Color", "PT 1000 Color", "PT Dezudez Color" };
// The same value in both byte orders used here, so it serves CurrentColor and the swatch alike. As
// a swatch it also stands for "no colour found", which ColourAtHand tests.
constexpr uint32_t White = 0xFFFFFF;
constexpr int ShapePanelHeight = 55;
constexpr int SearchOutcomeHeight = 42;

QFrame* panel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(x, y, w, h);
    p->setFrameShape(QFrame::StyledPanel);
    // The lower panels overlap, and ArrangeForm covers the Pantone panel by stacking alone, so a
    // panel has to paint its whole background.
    p->setAutoFillBackground(true);
    return p;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 60)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 16);
    return l;
}

// Each of the three numbers of a printer code with two digits, then only the digits.
QString printerSearchText(const QString& code)
{
    // The separators are dropped because the edit mask supplies them. "3-12:7" splits into 3, 12
    // and 7 and gives "031207"; without the padding the digits would slide into the wrong places
    // of the mask.
    QString digits;
    for (const QString& part : code.split(QRegularExpression(QStringLiteral("[-:]"))))
        digits += part.rightJustified(2, u'0');
    return digits;
}

QString tagText(const TColorData& color, uint16_t key)
{
    return DtpColorBook::TagText(color, key);
}

} // namespace

TUserColorDataForm::TUserColorDataForm(QWidget* owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("UserColorDataForm"));
    // The controls must exist before FormCreate, which fills the Pantone list. The texts loaded
    // afterwards replace the English captions the controls were built with.
    BuildControls();
    FormCreate();
    texts_.LoadStrings(BinFolder, LanguageName, QStringLiteral("UserColorData"));
    for (QWidget* w : std::initializer_list<QWidget*> { this, stHlsCmy, PanelRegister, PanelCmy })
        ApplyProgramFont(w);
    setWindowTitle(texts_.GetString(CaptionText));
    Label4->setText(texts_.GetString(NameText));
    Label5->setText(texts_.GetString(BookText));
    Label6->setText(texts_.GetString(SearchText));
    stHlsCmy->setText(QStringLiteral("HLS"));
    LabelSearch->setText(texts_.GetString(NotFound));
    sbOK->setText(CommonStrings.GetString(7));
    sbCancel->setText(CommonStrings.GetString(8));
    sbDelete->setText(CommonStrings.GetString(22));
}

TUserColorDataForm::~TUserColorDataForm()
{
    FormDestroy();
}

QSpinBox* TUserColorDataForm::AddSpinEdit(QWidget* parent, const char* name, int x, int y, int maximum)
{
    // Arrows and arrow keys step it within its range; a typed value above
    // its maximum shows the maximum.
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, 50, 20);
    edit->setRange(0, maximum);
    // SpinChanged reads the limit back from this property when it clamps a typed value.
    edit->setProperty("clampAt", maximum);
    return edit;
}

// The text field inside a spin edit, which takes its keys and clicks.
static QLineEdit* fieldOf(QSpinBox* spin)
{
    // The spin box owns this field as a child widget. Mouse releases in the text and the Enter key
    // arrive here, so event filters and returnPressed are attached to the field and not to the
    // spin box.
    return spin->findChild<QLineEdit*>();
}

void TUserColorDataForm::BuildControls()
{
    PanelRegister = panel(this, "PanelRegister", 0, 0, 254, 103);
    Label4 = label(PanelRegister, "Label4", QStringLiteral("Name"), 8, 10);
    Label5 = label(PanelRegister, "Label5", QStringLiteral("ColorBook"), 8, 40);
    Label6 = label(PanelRegister, "Label6", QStringLiteral("Search"), 8, 70);
    EditName = new QLineEdit(QStringLiteral("Undefined"), PanelRegister);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setMaxLength(MaxColorTextUnits);
    EditName->setGeometry(80, 8, 160, 20);
    cbColorBook = new QComboBox(PanelRegister);
    cbColorBook->setObjectName(QStringLiteral("cbColorBook"));
    cbColorBook->setGeometry(80, 38, 160, 22);
    for (const char* kind : BookKinds)
        cbColorBook->addItem(QString::fromUtf8(kind));
    EditSearch = new QLineEdit(PanelRegister);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setGeometry(80, 68, 160, 20);
    EditSearch->setFrame(false);

    PanelShape = panel(this, "PanelShape", 0, 103, 254, ShapePanelHeight);
    stHlsCmy = label(PanelShape, "stHlsCmy", QStringLiteral("HLS"), 8, 20, 75);
    stHlsCmy->setFrameShape(QFrame::Panel);
    stHlsCmy->setFrameShadow(QFrame::Sunken);
    stHlsCmy->setAlignment(Qt::AlignCenter);
    // A label has no clicked signal; eventFilter turns a mouse release on it into stHlsCmyClick.
    stHlsCmy->installEventFilter(this);
    UserShape = new QFrame(PanelShape);
    UserShape->setObjectName(QStringLiteral("UserShape"));
    UserShape->setGeometry(90, 10, 98, 36);
    UserShape->setAutoFillBackground(true);
    LabelSearch = label(PanelShape, "LabelSearch", QStringLiteral("None"), 196, 20, 55);
    LabelSearch->setAlignment(Qt::AlignCenter);

    // The CMY, HLS and Pantone panels lie over the same part of the dialog. The first two are
    // shown and hidden, the third is raised or lowered by ArrangeForm.
    PanelCmy = panel(this, "PanelCmy", 0, 158, 255, 112);
    CMY = new VQCMY(PanelCmy);
    CMY->setObjectName(QStringLiteral("CMY"));
    CMY->setGeometry(4, 10, 140, 90);
    CMY->SetCMYKind(TKindCMY::Horizontal);
    label(PanelCmy, "Label7", QStringLiteral("Cyan"), 150, 14, 50);
    label(PanelCmy, "Label10", QStringLiteral("Magenta"), 150, 44, 50);
    label(PanelCmy, "Label8", QStringLiteral("Yellow"), 150, 74, 50);
    spEditCyan = AddSpinEdit(PanelCmy, "spEditCyan", 200, 12, 255);
    spEditMagenta = AddSpinEdit(PanelCmy, "spEditMagenta", 200, 42, 255);
    spEditYellow = AddSpinEdit(PanelCmy, "spEditYellow", 200, 72, 255);
    PanelCmy->hide();

    PanelHls = panel(this, "PanelHls", 0, 159, 255, 112);
    HLS = new VQHLS(PanelHls);
    HLS->setObjectName(QStringLiteral("HLS"));
    HLS->setGeometry(4, 16, 174, 80);
    HLS->SetHLSKind(TKindHLS::HSeparation);
    label(PanelHls, "LabelH", QStringLiteral("H"), 184, 14, 14);
    label(PanelHls, "LabelL", QStringLiteral("L"), 184, 44, 14);
    label(PanelHls, "LabelS", QStringLiteral("S"), 184, 74, 14);
    spEditHue = AddSpinEdit(PanelHls, "spEditHue", 200, 12, 359);
    spEditLig = AddSpinEdit(PanelHls, "spEditLig", 200, 42, 100);
    spEditSat = AddSpinEdit(PanelHls, "spEditSat", 200, 72, 100);

    ButtonPanel = panel(this, "ButtonPanel", 0, 271, 255, 41);
    sbOK = new QPushButton(QStringLiteral("OK"), ButtonPanel);
    sbOK->setObjectName(QStringLiteral("sbOK"));
    sbOK->setGeometry(8, 10, 70, 22);
    sbCancel = new QPushButton(QStringLiteral("Cancel"), ButtonPanel);
    sbCancel->setObjectName(QStringLiteral("sbCancel"));
    sbCancel->setGeometry(92, 10, 70, 22);
    sbDelete = new QPushButton(QStringLiteral("Delete"), ButtonPanel);
    sbDelete->setObjectName(QStringLiteral("sbDelete"));
    sbDelete->setGeometry(176, 10, 70, 22);
    // In a dialog, Enter also presses an auto-default button. The fields below already send Enter
    // to sbOkDelClick, so leaving this on could run a button as well.
    for (QPushButton* b : { sbOK, sbCancel, sbDelete })
        b->setAutoDefault(false);

    PantonePanel = panel(this, "PantonePanel", 0, 159, 255, 33);
    PantoneComboBx = new QComboBox(PantonePanel);
    PantoneComboBx->setObjectName(QStringLiteral("PantoneComboBx"));
    PantoneComboBx->setGeometry(6, 5, 242, 22);

    // activated comes only from the user's own choice, not from setCurrentIndex; that is why
    // FormShow calls cbColorBookChange itself after selecting an item.
    connect(cbColorBook, qOverload<int>(&QComboBox::activated), this, &TUserColorDataForm::cbColorBookChange);
    connect(EditSearch, &QLineEdit::textChanged, this, &TUserColorDataForm::EditSearchChange);
    for (QLineEdit* edit : { EditSearch, EditName, fieldOf(spEditHue), fieldOf(spEditLig), fieldOf(spEditSat) })
        connect(edit, &QLineEdit::returnPressed, this, [this] { sbOkDelClick(ResultOk); });
    for (QLineEdit* edit : { EditName, EditSearch })
        edit->installEventFilter(this);
    for (QSpinBox* spin : { spEditHue, spEditLig, spEditSat, spEditCyan, spEditMagenta, spEditYellow })
        fieldOf(spin)->installEventFilter(this);
    cbColorBook->installEventFilter(this);
    // Spin boxes and pickers drive each other: a typed number goes through SpinChanged to the
    // picker, and the picker's change callback comes back through SetSpin, which ends the round
    // when the number already stands in the field.
    connect(spEditHue, &QSpinBox::textChanged, this, &TUserColorDataForm::spEditHueChange);
    connect(spEditLig, &QSpinBox::textChanged, this, &TUserColorDataForm::spEditLigChange);
    connect(spEditSat, &QSpinBox::textChanged, this, &TUserColorDataForm::spEditSatChange);
    connect(spEditCyan, &QSpinBox::textChanged, this, &TUserColorDataForm::spEditCyanChange);
    connect(spEditMagenta, &QSpinBox::textChanged, this, &TUserColorDataForm::spEditMagentaChange);
    connect(spEditYellow, &QSpinBox::textChanged, this, &TUserColorDataForm::spEditYellowChange);
    HLS->OnHueChange = [this](QObject*) { HLSHueChange(); };
    HLS->OnLigChange = [this](QObject*) { HLSLigChange(); };
    HLS->OnSatChange = [this](QObject*) { HLSSatChange(); };
    HLS->OnColorChange = [this](QObject*) { HLSColorChange(); };
    CMY->OnCyanChange = [this](QObject*) { CMYCyanChange(); };
    CMY->OnMagentaChange = [this](QObject*) { CMYMagentaChange(); };
    CMY->OnYellowChange = [this](QObject*) { CMYYellowChange(); };
    CMY->OnColorChange = [this](QObject*) { CMYColorChange(); };
    connect(sbOK, &QPushButton::clicked, this, [this] { sbOkDelClick(ResultOk); });
    connect(sbDelete, &QPushButton::clicked, this, [this] { sbOkDelClick(ResultDelete); });
    connect(sbCancel, &QPushButton::clicked, this, &TUserColorDataForm::sbCancelClick);
    // Two signals with different reach: any change of the current text only passes the book's name
    // on, while a choice by the user opens the book. Code that selects an item and wants it opened
    // has to call PantoneComboBxCloseUp itself, as cbColorBookChange does.
    connect(PantoneComboBx, &QComboBox::currentTextChanged, this, &TUserColorDataForm::PantoneComboBxChange);
    connect(PantoneComboBx, qOverload<int>(&QComboBox::activated), this,
        &TUserColorDataForm::PantoneComboBxCloseUp);
    setFixedSize(254, 316);
}

bool TUserColorDataForm::eventFilter(QObject* watched, QEvent* event)
{
    // The release is consumed here, so the label itself does not see it.
    if (watched == stHlsCmy && event->type() == QEvent::MouseButtonRelease) {
        stHlsCmyClick();
        return true;
    }
    // A click into a text field, or entering the book list, selects all of it.
    if (event->type() == QEvent::MouseButtonRelease || (watched == cbColorBook && event->type() == QEvent::FocusIn)) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // This is done on release because the press before it places the cursor and would drop
            // a selection made earlier. The event still goes on to the field.
            edit->setFocus();
            edit->selectAll();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- life ----

void TUserColorDataForm::FormCreate()
{
    ColorBookKind = BookNormal;
    CurrentColor = White;
    SearchRecord = std::make_unique<TColorData>();
    // The library window is shared through a global. If there is none yet, a hidden one is made
    // just to search its books, and createdDtpWindow_ records that this dialog has to dispose of
    // it.
    if (!DTPColorLibraryForm) {
        DTPColorLibraryForm = new TDTPColorLibraryForm(QApplication::activeWindow());
        DTPColorLibraryForm->hide();
        createdDtpWindow_ = true;
    }
    QComboBox* books = DTPColorLibraryForm->LibraryNameComboBx;
    PantoneComboBx->clear();
    for (int i = 0; i < books->count(); ++i)
        PantoneComboBx->addItem(books->itemText(i));
    // A window that already shows a book keeps it: it may be this dialog's owner.
    if (createdDtpWindow_) {
        // A window made here has no book chosen by anyone, so the first one is opened; with an
        // empty list nothing is opened.
        PantoneComboBx->setCurrentIndex(0);
        if (PantoneComboBx->count() > 0)
            DTPColorLibraryForm->OpenBook(false, PantoneComboBx->currentText(), 0);
    } else {
        PantoneComboBx->setCurrentIndex(books->currentIndex());
    }
}

void TUserColorDataForm::FormDestroy()
{
    SearchRecord.reset();
    TDTPColorLibraryForm* window = DTPColorLibraryForm;
    // Only a window this dialog made, and which is still hidden, is deleted. One that has been
    // shown meanwhile is in use and stays.
    if (!createdDtpWindow_ || !window || window->isVisible())
        return;
    // An ancestor of this dialog must not be deleted from here: it owns the dialog, whose
    // destructor is already running.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w == window)
            return;
    // The global is cleared before the delete, so code that runs while the window goes away finds
    // none instead of a half-destroyed one.
    DTPColorLibraryForm = nullptr;
    delete window;
}

void TUserColorDataForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TUserColorDataForm::FormShow()
{
    // The owner is notified with ResultNone before EditingFlag and EditedColor are read, so it can
    // still set them in that call. The same callback reports ResultOk or ResultDelete later, and
    // ResultCode tells the calls apart.
    ResultCode = ResultNone;
    if (OnNotify)
        OnNotify(this);
    if (EditingFlag && EditedColor) {
        int kind = -1;
        // The top four bits of the type are masked off, leaving the kind alone to choose the book.
        switch (EditedColor->GetType() & 0x0FFF) {
        case ColorKindPantone:
        case ColorKindPlain:
            // These kinds cover both mixed and printer colours; a page other than 0 marks a
            // printer colour.
            kind = EditedColor->Page != 0 ? BookPrinter : BookNormal;
            break;
        case ColorKindStandard:
            kind = BookStandard;
            break;
        case ColorKindDezudez:
            kind = BookDezudez;
            break;
        case ColorKindPantone1000Old:
            kind = BookPantone1000;
            break;
        case ColorKindPantoneDezudezOld:
            kind = BookPantoneDezudez;
            break;
        case ColorKindDtp:
            kind = BookDtp;
            break;
        default:
            break;
        }
        // A kind not listed above leaves the book list and NormalColor as they were; name and
        // colour are still taken over.
        if (kind >= 0) {
            cbColorBook->setCurrentIndex(kind);
            NormalColor = kind == BookNormal;
        }
        EditName->setText(EditedColor->GetColorName());
        CurrentColor = EditedColor->GetRGBQuad();
    } else {
        cbColorBook->setCurrentIndex(BookNormal);
        NormalColor = true;
        EditName->setText(QStringLiteral("Undefined"));
        CurrentColor = White;
    }
    // The pickers are set before the book is arranged: their colour callbacks set swatch_, and
    // cbColorBookChange looks at swatch_ through ColourAtHand to decide whether to fill in a code.
    UpdateHLS();
    UpdateCMY();
    cbColorBookChange();
    EditName->selectAll();
    EditName->setFocus();
}

// ---- the book and the search ----

bool TUserColorDataForm::ColourAtHand() const
{
    // A white swatch counts as no colour, so for a white edited colour the printer, standard,
    // Dezudez and Pantone books start with an empty search field.
    return swatch_ != White && EditedColor;
}

void TUserColorDataForm::SetSearch(const QString& mask, const QString& text)
{
    // The mask goes in first so that the text is laid into the new one. Setting the text runs
    // EditSearchChange through textChanged, so the edited colour is looked up at once; an empty
    // text leaves the field as the mask set it.
    SetEditMask(EditSearch, mask);
    if (!text.isEmpty())
        EditSearch->setText(text);
}

void TUserColorDataForm::cbColorBookChange()
{
    ColorBookKind = cbColorBook->currentIndex();
    SetEditMask(EditSearch, QString());
    const bool atHand = ColourAtHand();
    // The zeros only fill in when there is no edited colour. ColourAtHand is false then, so no
    // code or name is looked up with them.
    const uint16_t page = EditedColor ? EditedColor->Page : 0;
    const uint8_t number = EditedColor ? EditedColor->Number : 0;
    switch (ColorBookKind) {
    case BookNormal:
        NormalColor = true;
        break;
    case BookPrinter:
        SetSearch(PrinterMask, atHand ? printerSearchText(TPrinterColor::GetCodeText(page, number)) : QString());
        NormalColor = false;
        break;
    case BookStandard:
        SetSearch(QString(), atHand && StandardColorBook ? StandardColorBook->GetName(page, number) : QString());
        NormalColor = false;
        break;
    case BookDezudez:
        SetSearch(QString(), atHand && DezudezColorBook ? DezudezColorBook->GetName(page, number) : QString());
        NormalColor = false;
        break;
    case BookPantone1000:
        SetSearch(QString(), atHand && Pantone1000Book ? Pantone1000Book->GetName(page, number) : QString());
        NormalColor = false;
        break;
    case BookPantoneDezudez: {
        QString name = atHand && PantoneDezudezBook ? PantoneDezudezBook->GetName(page, number) : QString();
        // The mask brings its own dash in third place, so the name's third character is taken out:
        // "12-3456" becomes "123456". Shorter names have nothing to remove.
        if (name.size() > 2)
            name.remove(2, 1);
        SetSearch(DezudezMask, name);
        NormalColor = false;
        break;
    }
    case BookDtp:
        // No selection means "book not found yet" in the steps below: first LocateBookFile tries,
        // then the book name held in the colour's tag 104, and last the first book in the list.
        PantoneComboBx->setCurrentIndex(-1);
        if (EditedColor) {
            LocateBookFile();
            const QString code = tagText(*EditedColor, DtpTag::PantoneCode);
            const QString book = tagText(*EditedColor, 104);
            if (PantoneComboBx->currentIndex() < 0 && !book.isEmpty())
                PantoneComboBx->setCurrentIndex(PantoneComboBx->findText(book));
            SetSearch(QString(), code);
        }
        if (PantoneComboBx->count() > 0 && PantoneComboBx->currentIndex() < 0) {
            // setCurrentIndex does not raise activated, so the handler that opens the book is
            // called directly.
            PantoneComboBx->setCurrentIndex(0);
            PantoneComboBxCloseUp();
        }
        NormalColor = false;
        break;
    default:
        break;
    }
    ArrangeForm();
}

void TUserColorDataForm::EditSearchChange()
{
    const QString text = EditSearch->text();
    // An empty mask is reported as not found and not searched, which also clears the outcome of a
    // search whose text has just been deleted.
    if (IsBlankMaskText(text)) {
        LabelSearch->setText(texts_.GetString(NotFound));
        SetSwatch(White);
        return;
    }
    bool found = false;
    switch (ColorBookKind) {
    case BookPrinter: {
        int page = 0, column = 0, row = 0;
        // FindByCode counts page, column and row from 1, and ColorOf needs them later in that
        // form.
        if (PrinterColorBook && TPrinterColor::FindByCode(text, page, column, row)) {
            PrinterPage = page;
            PrinterColumn = column;
            PrinterRow = row;
            // The book counts from 0 and takes page, row, column in that order, unlike FindByCode.
            // Hue, Lightness and Saturation belong to the position just set, so they are read only
            // after this call.
            PrinterColorBook->SetPosition(uint16_t(page - 1), uint16_t(row - 1), uint16_t(column - 1));
            CurrentColor = HLSToRGBQuad(PrinterColorBook->Hue, PrinterColorBook->Lightness,
                PrinterColorBook->Saturation);
            SetSwatch(RGBQuadToColorRef(CurrentColor));
            found = true;
        }
        break;
    }
    case BookStandard:
    case BookDezudez:
    case BookPantone1000:
    case BookPantoneDezudez: {
        int pageIndex = -1, entryIndex = -1;
        uint16_t pageNumber = 0;
        uint8_t red = 0, green = 0, blue = 0, number = 0;
        // Works for any of the four book types, since it only needs FindByName and GetEntry. It
        // fails on a missing book, an unknown name, a page found without an entry, or an entry
        // that cannot be fetched; the colour values count only when it returns true.
        const auto take = [&](const auto* book) {
            if (!book || !book->FindByName(text, pageIndex, entryIndex) || entryIndex < 0)
                return false;
            const auto* entry = book->GetEntry(pageIndex, entryIndex, pageNumber);
            if (!entry)
                return false;
            red = entry->Red;
            green = entry->Green;
            blue = entry->Blue;
            number = uint8_t(entry->Number);
            return true;
        };
        // A book whose file was not supplied has nothing to find: say so.
        const auto pages = [](const auto* book) { return book ? book->GetPageCount() : 0; };
        // The case labels above admit just four kinds, so the last branch here, and in the two
        // other chains of this kind in this file, means BookPantoneDezudez. A further book needs
        // its own branch in each of them.
        const int bookPages = ColorBookKind == BookStandard ? pages(StandardColorBook)
            : ColorBookKind == BookDezudez                  ? pages(DezudezColorBook)
            : ColorBookKind == BookPantone1000              ? pages(Pantone1000Book)
                                                            : pages(PantoneDezudezBook);
        if (bookPages == 0) {
            LabelSearch->setText(texts_.GetString(EmptyBook));
            SetSwatch(White);
            return;
        }
        found = ColorBookKind == BookStandard ? take(StandardColorBook)
            : ColorBookKind == BookDezudez    ? take(DezudezColorBook)
            : ColorBookKind == BookPantone1000 ? take(Pantone1000Book)
                                               : take(PantoneDezudezBook);
        if (found) {
            SetSwatch(PackRGB(red, green, blue));
            // The swatch takes red in the low byte, CurrentColor takes it in bits 16 to 23. Red
            // 255, green 128, blue 0 is 0x0080FF for the swatch and 0xFF8000 here.
            CurrentColor = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
            // Kept for ColorOf, which stores the page and entry number with the colour.
            BookPageNumber = pageNumber;
            BookEntryNumber = number;
        }
        break;
    }
    case BookDtp:
        if (!DTPColorLibraryForm || DTPColorLibraryForm->BookIsEmpty()) {
            LabelSearch->setText(texts_.GetString(EmptyBook));
            SetSwatch(White);
            return;
        }
        // The match is written into SearchRecord, from which ColorOf later copies the whole record
        // and not just the colour.
        if (DTPColorLibraryForm->SearchColor(text, SearchRecord.get(), false, false)) {
            SetSwatch(SearchRecord->GetColorRef());
            CurrentColor = SearchRecord->GetRGBQuad();
            BookPageNumber = SearchRecord->Page;
            BookEntryNumber = SearchRecord->Number;
            found = true;
        }
        break;
    default:
        // For a normal colour the field searches nothing, so the pickers keep their colour.
        return;
    }
    if (found) {
        // This text is more than a message: sbOkDelClick compares the label with it to decide
        // whether a book colour may be accepted.
        LabelSearch->setText(texts_.GetString(Found));
    } else {
        LabelSearch->setText(texts_.GetString(NotFound));
        SetSwatch(White);
    }
    // ArrangeForm hides both pickers while a book is searched and later shows the chosen one
    // without refreshing it, so that picker is brought to CurrentColor here.
    if (CMYView)
        UpdateCMY();
    else
        UpdateHLS();
}

void TUserColorDataForm::LocateBookFile()
{
    // Refilled from the book files themselves, so the list positions below match the files that
    // are opened. No book is selected until one has been recognised.
    PantoneComboBx->clear();
    PantoneComboBx->addItems(DtpBookNames());
    PantoneComboBx->setCurrentIndex(-1);
    if (!EditedColor)
        return;
    // Without an order tag there is no entry to compare; the selection stays empty and
    // cbColorBookChange goes on to try the book's name.
    const TAdditionalColorDataTag* order = EditedColor->AdditionalData.FindTag(DtpTag::BookOrder);
    if (!order)
        return;
    // The stored order counts from 1 and ReadEntry from 0: a tag of "25" leads to entry 24.
    const int position = tagText(*EditedColor, DtpTag::BookOrder).toInt();
    const QString bookText = tagText(*EditedColor, 104);
    for (int i = 0; i < PantoneComboBx->count(); ++i) {
        // OpenBookFile opens whatever book is selected, so the candidate has to be selected before
        // it is tested.
        PantoneComboBx->setCurrentIndex(i);
        TDtpBookFile book;
        TColorData entry;
        if (!OpenBookFile(book) || !book.ReadEntry(position - 1, entry))
            entry = TColorData();
        const bool named = bookText != QLatin1String("0") && bookText == PantoneComboBx->itemText(i);
        // Books can hold equal colours at the same position, so red, green and blue alone do not
        // settle it: the Pantone code and tag 2 have to agree too.
        const bool same = entry.GetRed() == EditedColor->GetRed() && entry.GetGreen() == EditedColor->GetGreen()
            && entry.GetBlue() == EditedColor->GetBlue()
            && tagText(entry, DtpTag::PantoneCode) == tagText(*EditedColor, DtpTag::PantoneCode)
            && tagText(entry, 2) == tagText(*EditedColor, 2);
        // Returning here leaves the recognised book selected, which is this method's result.
        if (named || same)
            return;
        PantoneComboBx->setCurrentIndex(-1);
    }
}

bool TUserColorDataForm::OpenBookFile(TDtpBookFile& book)
{
    return book.Open(DtpBookPath(PantoneComboBx->currentText()));
}

void TUserColorDataForm::PantoneComboBxChange()
{
    // The selection is emptied on purpose while a book is being located; the window keeps its last
    // name through that.
    if (DTPColorLibraryForm && PantoneComboBx->currentIndex() >= 0)
        DTPColorLibraryForm->BookName = PantoneComboBx->currentText();
}

void TUserColorDataForm::PantoneComboBxCloseUp()
{
    SetEditMask(EditSearch, DezudezMask);
    // What was found in the former book no longer holds, so the outcome is reset even if no book
    // can be opened below. Until a new search succeeds, sbOkDelClick refuses the colour.
    LabelSearch->setText(texts_.GetString(NotFound));
    SetSwatch(White);
    EditSearch->setFocus();
    if (!DTPColorLibraryForm || PantoneComboBx->currentIndex() < 0)
        return;
    DTPColorLibraryForm->OpenBook(false, PantoneComboBx->currentText(), PantoneComboBx->currentIndex());
    DTPColorLibraryForm->LibraryNameComboBxCloseUp();
}

// ---- pickers ----

void TUserColorDataForm::SetSwatch(uint32_t colorRef)
{
    // swatch_ keeps the value as given, with red in the low byte, because ColourAtHand and the
    // search rely on it; the palette needs the three parts taken apart.
    swatch_ = colorRef;
    QPalette palette = UserShape->palette();
    palette.setColor(QPalette::Window,
        QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)));
    UserShape->setPalette(palette);
    UserShape->update();
}

void TUserColorDataForm::UpdateHLS()
{
    double h = 0, l = 0, s = 0;
    ColorRefToHLS(PackRGB(CurrentRed(), CurrentGreen(), CurrentBlue()), h, l, s);
    // A grey keeps the picker's hue: its colour does not depend on it.
    const int hue = s == 0 ? HLS->GetHue() : int(std::trunc(h + 0.5));
    // The pickers work in whole percent, rounded half up: a lightness of 0.256 gives 25.6 + 0.5 =
    // 26.1, cut to 26.
    const int lig = int(std::trunc(l * 100 + 0.5));
    const int sat = s == 0 ? 0 : int(std::trunc(s * 100 + 0.5));
    HLS->SetHue(hue);
    HLS->SetLig(lig);
    HLS->SetSat(sat);
    // The colour is made again from the rounded numbers, not taken from CurrentColor, so that the
    // picker's colour agrees with the three values it shows.
    HLS->SetColor(HLSToColorRef(hue, lig / 100.0, sat / 100.0));
}

void TUserColorDataForm::UpdateCMY()
{
    CMY->SetColor(PackRGB(CurrentRed(), CurrentGreen(), CurrentBlue()));
}

void TUserColorDataForm::SetSpin(QSpinBox* edit, int value)
{
    // Writing only a different number stops the exchange between spin box and picker, and leaves
    // the cursor alone in a field the user is typing in.
    if (edit->text() != QString::number(value))
        edit->setValue(value);
}

void TUserColorDataForm::SpinChanged(QSpinBox* edit, const std::function<void(int)>& apply, bool clamp)
{
    const QString text = edit->text();
    // An emptied field changes nothing, so the user can clear it before typing another number
    // without the colour jumping to 0.
    if (text.isEmpty())
        return;
    int value = text.toInt();
    const int maximum = edit->property("clampAt").toInt();
    // The HLS fields ask for clamping; the CMY fields hand their number to the picker as it
    // stands.
    if (clamp && value > maximum) {
        edit->setValue(maximum);  // runs this handler again
        return;
    }
    if (clamp && value < 0)
        value = 0;
    apply(value);
}

void TUserColorDataForm::spEditHueChange()
{
    SpinChanged(spEditHue, [this](int v) { HLS->SetHue(v); }, true);
}

void TUserColorDataForm::spEditLigChange()
{
    SpinChanged(spEditLig, [this](int v) { HLS->SetLig(v); }, true);
}

void TUserColorDataForm::spEditSatChange()
{
    SpinChanged(spEditSat, [this](int v) { HLS->SetSat(v); }, true);
}

void TUserColorDataForm::spEditCyanChange()
{
    SpinChanged(spEditCyan, [this](int v) { CMY->SetCyan(v); }, false);
}

void TUserColorDataForm::spEditMagentaChange()
{
    SpinChanged(spEditMagenta, [this](int v) { CMY->SetMagenta(v); }, false);
}

void TUserColorDataForm::spEditYellowChange()
{
    SpinChanged(spEditYellow, [this](int v) { CMY->SetYellow(v); }, false);
}

void TUserColorDataForm::HLSHueChange()
{
    SetSpin(spEditHue, HLS->GetHue());
}

void TUserColorDataForm::HLSLigChange()
{
    SetSpin(spEditLig, HLS->GetLig());
}

void TUserColorDataForm::HLSSatChange()
{
    SetSpin(spEditSat, HLS->GetSat());
}

void TUserColorDataForm::CMYCyanChange()
{
    SetSpin(spEditCyan, CMY->GetCyan());
}

void TUserColorDataForm::CMYMagentaChange()
{
    SetSpin(spEditMagenta, CMY->GetMagenta());
}

void TUserColorDataForm::CMYYellowChange()
{
    SetSpin(spEditYellow, CMY->GetYellow());
}

void TUserColorDataForm::HLSColorChange()
{
    // The picker's lightness and saturation are percentages and the conversion wants fractions, so
    // 50 becomes 0.5.
    CurrentColor = HLSToRGBQuad(HLS->GetHue(), HLS->GetLig() / 100.0, HLS->GetSat() / 100.0);
    SetSwatch(HLS->GetColor());
}

void TUserColorDataForm::CMYColorChange()
{
    const uint32_t color = CMY->GetColor();
    // Red and blue change places between the two layouts: 0x0080FF from the picker becomes
    // 0xFF8000. The top byte of CurrentColor is kept.
    CurrentColor = (CurrentColor & 0xFF000000u) | (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
    SetSwatch(color);
}

void TUserColorDataForm::stHlsCmyClick()
{
    // While a book is searched the label reads "No Change" and there is no picker to switch.
    if (!NormalColor)
        return;
    CMYView = !CMYView;
    stHlsCmy->setText(CMYView ? QStringLiteral("CMY") : QStringLiteral("HLS"));
    PanelHls->setVisible(!CMYView);
    PanelCmy->setVisible(CMYView);
    // The picker coming into view has missed the changes made in the other one, so it is set from
    // CurrentColor, which both of them write.
    if (CMYView)
        UpdateCMY();
    else
        UpdateHLS();
}

void TUserColorDataForm::ArrangeForm()
{
    // The Pantone panel is never hidden, only covered. In the other books the button panel is
    // moved to the same place and, at 41 pixels against 33, hides it completely.
    PantonePanel->lower();
    // While a book is searched its outcome takes a row of its own under the
    // swatch, wrapped over the panel's width: the message of a book whose
    // file is missing needs three lines.
    const int outcome = NormalColor ? 0 : SearchOutcomeHeight;
    // With a book the panel is 55 + 42 = 97 high and, starting at 103, ends at 200; the panels
    // below therefore move to 159 + 42 = 201.
    PanelShape->resize(PanelShape->width(), ShapePanelHeight + outcome);
    LabelSearch->setWordWrap(!NormalColor);
    if (NormalColor) {
        LabelSearch->setGeometry(196, 20, 55, 16);
        setFixedSize(254, 312);
        ButtonPanel->move(0, 271);
        // The view the user chose last (HLS or CMY) comes back.
        stHlsCmy->setText(CMYView ? QStringLiteral("CMY") : QStringLiteral("HLS"));
        PanelHls->setVisible(!CMYView);
        PanelCmy->setVisible(CMYView);
    } else {
        LabelSearch->setGeometry(8, 50, 238, SearchOutcomeHeight);
        // This gives 242: the buttons start at 201 and are 41 high.
        setFixedSize(254, 200 + outcome);
        ButtonPanel->move(0, 159 + outcome);
        stHlsCmy->setText(QStringLiteral("No Change"));
        PanelHls->hide();
        PanelCmy->hide();
    }
    PantonePanel->move(0, 159 + outcome);
    // The Pantone list needs a row between the swatch and the buttons: it covers 201 to 234, the
    // buttons move down to 233, and the dialog grows to 275. This comes after the general layout
    // because it overrides its size and button position.
    if (cbColorBook->currentIndex() == BookDtp) {
        PantonePanel->raise();
        setFixedSize(254, 233 + outcome);
        ButtonPanel->move(0, 191 + outcome);
    }
}

// ---- ending ----

void TUserColorDataForm::Refuse(const QString& text, QWidget* focus, bool clear)
{
    QApplication::beep();
    TMessageRequest request;
    request.Kind = mtWarning;
    request.PlainBox = true;
    request.Caption = QStringLiteral("Warning");
    request.Text = text;
    RunMessageDialog(request);
    if (clear)
        EditName->clear();
    // Focus is given last, after the message, so that it ends in the field to be corrected.
    focus->setFocus();
}

void TUserColorDataForm::sbOkDelClick(int tag)
{
    const QString name = EditName->text();
    // "Undefined" is the text BuildControls and FormShow put into the field, so it counts as no
    // name given.
    if (name.isEmpty() || name == QLatin1String("Undefined")) {
        Refuse(MessageStrings.GetString(0), EditName, true);
        return;
    }
    if (UserColorLibForm && !UserColorLibForm->IsNameUnique(name)) {
        Refuse(MessageStrings.GetString(4), EditName, true);
        return;
    }
    // The outcome label is the record of the last search. A normal colour needs no search and
    // passes without one.
    if (cbColorBook->currentIndex() != BookNormal && LabelSearch->text() != texts_.GetString(Found)) {
        Refuse(texts_.GetString(FindFirst), EditSearch, false);
        return;
    }
    // The order matters: the owner reads ResultCode in its callback, and it is called before
    // accept, while the dialog still holds the name and colour that ColorOf reads.
    ResultCode = tag;
    if (OnNotify)
        OnNotify(this);
    accept();
    if (UserColorLibForm)
        UserColorLibForm->setFocus();
}

void TUserColorDataForm::sbCancelClick()
{
    // The owner is not called on cancel; ResultCode still has the ResultNone that FormShow gave
    // it.
    reject();
    if (UserColorLibForm)
        UserColorLibForm->setFocus();
}

// ---- the owner's side ----

void TUserColorDataForm::ColorOf(TColorData& target) const
{
    const QString name = EditName->text();
    // The target's own file name is copied before anything is written to it, because both ways
    // below overwrite the target and have to give the name back. The pointer is null when there is
    // none, and fileText must live until SetUserColor has used it.
    const std::optional<QString> file = target.FileName;
    const QString fileText = file.value_or(QString());
    const QString* filePointer = file ? &fileText : nullptr;
    const uint8_t red = CurrentRed(), green = CurrentGreen(), blue = CurrentBlue();
    uint16_t page = 0, kind = ColorKindPlain;
    uint8_t number = 0;
    switch (ColorBookKind) {
    case BookPrinter:
        if (PrinterColorBook) {
            // The printer book is shared and may have been moved since the search, so the found
            // position is set again, from 1-based to 0-based, before its index and row are read.
            PrinterColorBook->SetPosition(uint16_t(PrinterPage - 1), uint16_t(PrinterRow - 1),
                uint16_t(PrinterColumn - 1));
            page = PrinterColorBook->GetIndex();
            number = PrinterColorBook->GetRow();
        }
        break;
    case BookStandard:
    case BookDezudez:
    case BookPantone1000:
    case BookPantoneDezudez:
        page = uint16_t(BookPageNumber);
        number = uint8_t(BookEntryNumber);
        // The kind stored here is the one FormShow switches on to select the same book when the
        // colour is edited again.
        kind = ColorBookKind == BookStandard ? ColorKindStandard
            : ColorBookKind == BookDezudez   ? ColorKindDezudez
            : ColorBookKind == BookPantone1000 ? ColorKindPantone1000Old
                                               : ColorKindPantoneDezudezOld;
        break;
    case BookDtp:
        if (SearchRecord) {
            // Assign takes over the whole found record, tags included. What belongs to the target
            // and not to the book, its protection and file name, is put back afterwards, and the
            // name typed in the dialog replaces the book's.
            const bool protect = target.GetProtect();
            target.Assign(*SearchRecord);
            target.SetProtect(protect);
            target.FileName = file;
            target.SetColorName(name);
            target.Flags = uint16_t(target.Flags | ColorFlagUser | ColorFlagColorName);
            // The flag has to follow the file name just restored, since Assign may have brought
            // the record's own flags along.
            if (file)
                target.Flags |= ColorFlagFileName;
            else
                target.Flags &= uint16_t(~ColorFlagFileName);
            return;
        }
        break;
    default:
        break;
    }
    // Normal and printer colours both arrive here as ColorKindPlain; the page is what FormShow
    // uses to tell them apart, and a normal colour has page 0.
    target.SetUserColor(0, page, number, red, green, blue, filePointer, &name);
    // The kind is added to the type only now, so that the bits SetUserColor put there are kept.
    target.SetType(uint16_t(target.GetType() | kind));
}
