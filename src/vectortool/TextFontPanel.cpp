/*
 * Runs the font panel's boxes and spin buttons and keeps Font in step with what they show.
 * FontValueTable ties box items to numbers; InitTextPanel fills it and needs the face list in
 * place first. Typed text goes, on Enter or on leaving the box, to an Enter method, which settles
 * the item and passes on to the box's CloseUp method; a choice from the list goes straight there.
 * CloseUp updates Font, ends typing and calls OnChange with a code for the box, while the spin
 * buttons report through OnSpin.
 */
#include "vectortool/TextFontPanel.h"

#include "foundation/StringTable.h"
#include "vector/LogFont.h"
#include "vector/RichTextLayout.h"
#include "vector/VectorFontName.h"
#include "vectortool/DoubleClickHook.h"
#include "vectortool/VecTextPanelTarget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QToolButton>

namespace {

// The size box's items 2 to 15 and the gap boxes' items 2 to 11.
constexpr int Sizes[] = { 6, 7, 9, 10, 11, 12, 14, 18, 21, 24, 36, 48, 60, 72 };
// The lengths, 14 sizes and 10 gaps, are repeated as numbers in the fill loops and as the last
// items 15 and 11 in the lookups. A new entry has to be carried through there, and it moves the
// table ranges below.
constexpr int Gaps[] = { 25, 50, 75, 80, 100, 110, 125, 150, 175, 200 };
constexpr int SizeCustom = 1;
// Item i of a gap box lies at base + i in FontValueTable, its typed value at base + 1. The ranges
// follow one another: slots 1 to 15 for sizes, 16 to 26 for line gaps, 27 to 37 for character
// gaps. Slot 26 is therefore the last line gap, 200, although its number equals WidthGapBase.
constexpr int HeightGapBase = 15;
constexpr int HeightGapCustom = 16;
constexpr int WidthGapBase = 26;
constexpr int WidthGapCustom = 27;
// Typed sizes past the tallest cell a glyph is drawn in draw no larger, and
// gaps past ten times a glyph's own only push it out of any design: typed
// values are brought down to these.
constexpr int MaxTypedSize = gdi::MaxCellHeight;
constexpr int MaxTypedGap = 1000;
// FontStyleBox's items: regular, italic, bold, bold italic.
constexpr int StyleStrings = 66;
constexpr int AntialiasHint = 93;
constexpr int AntialiasCaption = 166;
// Hints of the five boxes, from the font name box on; captions of the size,
// character spacing and line spacing rows.
constexpr int BoxHints = 59;
constexpr int RowCaptions = 167;

// Enter in a box runs its handler and goes no further.
class PanelEnterFilter : public QObject {
public:
    PanelEnterFilter(QObject* parent, std::function<void()> enter) : QObject(parent), enter_(std::move(enter)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        enter_();
        return true;
    }

private:
    std::function<void()> enter_;
};

// A box that reports its list dropping down and closing.
class TPanelComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    std::function<void()> OnCloseUp;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
        // The list closes by a choice, Esc or a click elsewhere, not all
        // of them through hidePopup.
        if (QWidget* list = view()->window(); list != window() && list != watched_) {
            // The list's own window is hooked once and serves later drop-downs too. The panel's
            // window is left out above, since its hiding would otherwise count as the list
            // closing.
            list->installEventFilter(this);
            watched_ = list;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == watched_ && event->type() == QEvent::Hide && OnCloseUp)
            OnCloseUp();
        return QComboBox::eventFilter(watched, event);
    }

private:
    QObject* watched_ = nullptr;
};

} // namespace

TTextFontPanel::TTextFontPanel(QWidget* parent, const TStringTable& strings) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewTextPanel"));
    build(strings);
}

QComboBox* TTextFontPanel::combo(const char* name, bool editable)
{
    auto* box = new TPanelComboBox(this);
    box->setObjectName(QLatin1String(name));
    // Has to come before OnDoubleClick, which looks for the line edit at the time of the call;
    // otherwise the hook would sit on the box and not on its edit field.
    box->setEditable(editable);
    // The list dropped down or the box double-clicked: the canvas leaves
    // text keys alone until the box is closed or left. Only a value typed
    // into the box is taken when it is left.
    box->OnCloseUp = [this, box] {
        if (TypingBox != box)
            EndTyping();
    };
    OnDoubleClick(box, [this, box] {
        // Slot 0 keeps the item shown before typing, for the Enter methods to go back to. While
        // typing is under way it is not taken again.
        if (!PanelTyping)
            FontValueTable[0] = box->currentIndex();
        PanelTyping = true;
        box->setFocus(Qt::MouseFocusReason);
    });
    ConnectComboExit(box, [this, box] {
        if (PanelTyping && TypingBox == nullptr)
            EndTyping();
    });
    // Typed text must not become a new item, because item numbers index FontValueTable.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(16);
    return box;
}

void TTextFontPanel::build(const TStringTable& strings)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    FontNameBox = combo("FontNameBox", true);
    FontStyleBox = combo("FontStyleBox", false);
    for (int i = 0; i < 4; ++i)
        FontStyleBox->addItem(strings.GetString(StyleStrings + i));
    FontSizeComboBox = combo("FontSizeComboBox", true);
    WidthGapComboBox = combo("WidthGapComboBox", true);
    HeightGapComboBox = combo("HeightGapComboBox", true);
    // The style box takes no text, so dropping its list does not set PanelTyping. The cast holds
    // because combo() makes each of these boxes a TPanelComboBox.
    for (QComboBox* box : { FontNameBox, FontSizeComboBox, WidthGapComboBox, HeightGapComboBox })
        static_cast<TPanelComboBox*>(box)->OnDropDown = [this] { PanelTyping = true; };
    const auto spin = [this](const char* name, Qt::ArrowType arrow) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        button->setFixedSize(16, 11);
        return button;
    };
    SizeRxSpinUp = spin("SizeRxSpinUp", Qt::UpArrow);
    SizeRxSpinDown = spin("SizeRxSpinDown", Qt::DownArrow);
    WidthGapRxSpinUp = spin("WidthGapRxSpinUp", Qt::UpArrow);
    WidthGapRxSpinDown = spin("WidthGapRxSpinDown", Qt::DownArrow);
    HeightGapRxSpinUp = spin("HeightGapRxSpinUp", Qt::UpArrow);
    HeightGapRxSpinDown = spin("HeightGapRxSpinDown", Qt::DownArrow);
    cbTextAntialiasing = new QCheckBox(strings.GetString(AntialiasCaption), this);
    cbTextAntialiasing->setObjectName(QStringLiteral("cbTextAntialiasing"));
    cbTextAntialiasing->setToolTip(strings.GetString(AntialiasHint));
    cbTextAntialiasing->setChecked(true);

    grid->addWidget(FontNameBox, 0, 0, 1, 3);
    grid->addWidget(FontStyleBox, 1, 0, 1, 3);
    const std::pair<QComboBox*, std::pair<QToolButton*, QToolButton*>> rows[] = {
        { FontSizeComboBox, { SizeRxSpinUp, SizeRxSpinDown } },
        { WidthGapComboBox, { WidthGapRxSpinUp, WidthGapRxSpinDown } },
        { HeightGapComboBox, { HeightGapRxSpinUp, HeightGapRxSpinDown } },
    };
    const char* labels[] = { "lbSize", "lbWidthGap", "lbHeightGap" };
    int row = 2;
    for (const auto& [box, spins] : rows) {
        // Rows 0 and 1 hold the face and the style, so row - 2 counts captions and label names
        // from zero: row 3 takes string 168 and "lbWidthGap".
        auto* label = new QLabel(strings.GetString(RowCaptions + row - 2), this);
        label->setObjectName(QLatin1String(labels[row - 2]));
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        auto* pair = new QWidget(this);
        auto* column = new QVBoxLayout(pair);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(spins.first);
        column->addWidget(spins.second);
        grid->addWidget(pair, row, 2);
        ++row;
    }
    grid->addWidget(cbTextAntialiasing, row, 0, 1, 3);
    // The order of the boxes in the loop picks the hint: strings 59 to 63, with 61 for the size
    // box.
    int hint = BoxHints;
    for (QComboBox* box : { FontNameBox, FontStyleBox, FontSizeComboBox, WidthGapComboBox, HeightGapComboBox })
        box->setToolTip(strings.GetString(hint++));

    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the CloseUp
    // methods can move the item without being called again.
    connect(FontNameBox, &QComboBox::activated, this, [this] { FontNameBoxCloseUp(); });
    connect(FontStyleBox, &QComboBox::activated, this, [this] { FontStyleBoxCloseUp(); });
    connect(FontSizeComboBox, &QComboBox::activated, this, [this] { FontSizeComboBoxCloseUp(); });
    connect(WidthGapComboBox, &QComboBox::activated, this, [this] { WidthGapComboBoxCloseUp(); });
    connect(HeightGapComboBox, &QComboBox::activated, this, [this] { HeightGapComboBoxCloseUp(); });
    const std::pair<QComboBox*, void (TTextFontPanel::*)()> enters[] = {
        { FontNameBox, &TTextFontPanel::FontNameBoxEnter },
        { FontStyleBox, &TTextFontPanel::FontStyleBoxEnter },
        { FontSizeComboBox, &TTextFontPanel::FontSizeComboBoxEnter },
        { WidthGapComboBox, &TTextFontPanel::WidthGapComboBoxEnter },
        { HeightGapComboBox, &TTextFontPanel::HeightGapComboBoxEnter },
    };
    for (const auto& [box, enter] : enters) {
        // The init captures copy the pointers out of the local array, which is gone by the time
        // the lambdas run. The box owns the filter.
        auto* filter = new PanelEnterFilter(box, [this, enter = enter] { (this->*enter)(); });
        box->installEventFilter(filter);
        if (box->lineEdit()) {
            box->lineEdit()->installEventFilter(filter);
            // Typing into a box: the canvas leaves text keys alone meanwhile.
            connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box = box] {
                // Qt emits textEdited only for the user's own edits, so text set by the panel does
                // not start typing. Slot 0 is taken at the first edit, while currentIndex still
                // names the item shown before it.
                if (!PanelTyping)
                    FontValueTable[0] = box->currentIndex();
                PanelTyping = true;
                TypingBox = box;
            });
            // Leaving the box takes what was typed into it, as Enter does.
            ConnectComboExit(box, [this, box = box, enter = enter] {
                // The exit handler from combo() covers the other case: a box opened or
                // double-clicked but not typed into.
                if (PanelTyping && TypingBox == box)
                    (this->*enter)();
            });
        }
    }
    connect(SizeRxSpinUp, &QToolButton::clicked, this, [this] { SizeStep(true); });
    connect(SizeRxSpinDown, &QToolButton::clicked, this, [this] { SizeStep(false); });
    connect(WidthGapRxSpinUp, &QToolButton::clicked, this, [this] { WidthGapStep(true); });
    connect(WidthGapRxSpinDown, &QToolButton::clicked, this, [this] { WidthGapStep(false); });
    connect(HeightGapRxSpinUp, &QToolButton::clicked, this, [this] { HeightGapStep(true); });
    connect(HeightGapRxSpinDown, &QToolButton::clicked, this, [this] { HeightGapStep(false); });
}

// Item i + 2 and slot first + i receive the same gap, which is why callers pass base + 2. The item
// selected at the end, 6, is Gaps[4], 100 %.
void TTextFontPanel::fillGapBox(QComboBox* box, int first)
{
    box->clear();
    box->addItems({ QStringLiteral("Other"), QStringLiteral("----------  ") });
    for (int i = 0; i < 10; ++i) {
        FontValueTable[size_t(first + i)] = Gaps[i];
        box->addItem(QStringLiteral("%1 %").arg(Gaps[i]));
    }
    box->setCurrentIndex(6);
}

void TTextFontPanel::InitTextPanel(const QString& defaultFace)
{
    DefaultFace = defaultFace;
    // The faces are only searched here, not added; a default that is not among them gives way to
    // the first face.
    const int face = FontNameBox->findText(defaultFace);
    FontNameBox->setCurrentIndex(face >= 0 ? face : 0);
    Font.Face = FontNameBox->currentText();
    FontSizeComboBox->clear();
    FontSizeComboBox->addItems({ QStringLiteral("Other"), QStringLiteral("----------------") });
    for (int i = 0; i < 14; ++i) {
        FontValueTable[size_t(2 + i)] = Sizes[i];
        FontSizeComboBox->addItem(QStringLiteral("%1 pt").arg(Sizes[i]));
    }
    // Zero marks a typed-value slot as empty. The CloseUp methods and selectable() then do not
    // accept item 0.
    FontValueTable[SizeCustom] = 0;
    // Item 7 is Sizes[5], 12 pt, and has to agree with the Font.Size set next.
    FontSizeComboBox->setCurrentIndex(7);
    Font.Size = 12;
    FontValueTable[HeightGapCustom] = 0;
    FontValueTable[WidthGapCustom] = 0;
    fillGapBox(HeightGapComboBox, HeightGapBase + 2);
    fillGapBox(WidthGapComboBox, WidthGapBase + 2);
    Font.CharGap = Font.LineGap = 100;
    FontStyleBox->setCurrentIndex(0);
    Font.Bold = Font.Italic = false;
}

// ---- values ----------------------------------------------------------------------

int TTextFontPanel::SizeValue() const
{
    // Item 0 stands for the typed size and items 2 to 15 for listed ones. On the separator or with
    // no item, the size last put in Font is kept.
    const int item = FontSizeComboBox->currentIndex();
    if (item == 0)
        return FontValueTable[SizeCustom];
    return item >= 2 && item <= 15 ? FontValueTable[size_t(item)] : Font.Size;
}

int TTextFontPanel::gapValue(const QComboBox* box, int base) const
{
    // Works as SizeValue does, but the separator or no item gives 100 %, not the gap last used.
    const int item = box->currentIndex();
    if (item == 0)
        return FontValueTable[size_t(base + 1)];
    return item >= 2 && item <= 11 ? FontValueTable[size_t(base + item)] : 100;
}

int TTextFontPanel::WidthGapValue() const
{
    return gapValue(WidthGapComboBox, WidthGapBase);
}

int TTextFontPanel::HeightGapValue() const
{
    return gapValue(HeightGapComboBox, HeightGapBase);
}

bool TTextFontPanel::leadingNumber(const QString& text, int& value)
{
    // Only digits at the very start count: "12 pt" and "12.5 pt" both give 12, while "-5", " 12"
    // and an empty text fail and leave value alone.
    qsizetype n = 0;
    while (n < text.size() && text[n] >= QLatin1Char('0') && text[n] <= QLatin1Char('9'))
        ++n;
    if (n == 0)
        return false;
    bool ok = false;
    // Nine digits at most keep the number within an int: ten nines are read as 999999999, and the
    // callers then bring that down to their own limits.
    value = text.left(std::min<qsizetype>(n, 9)).toInt(&ok);
    return ok;
}

void TTextFontPanel::setCustom(QComboBox* box, int tableIndex, int value, const char* unit)
{
    // The slot, the text and the selection change together, so SizeValue and gapValue return the
    // new number at once. Item 0 no longer reads "Other" but, for 13 and "pt", "13 pt", which
    // leadingNumber can read back.
    FontValueTable[size_t(tableIndex)] = value;
    box->setItemText(0, QStringLiteral("%1 %2").arg(value).arg(QLatin1String(unit)));
    box->setCurrentIndex(0);
}

// ---- face and style --------------------------------------------------------------

void TTextFontPanel::selectFace(const QString& face)
{
    const int index = FontNameBox->findText(face);
    if (index >= 0)
        FontNameBox->setCurrentIndex(index);
    // The face is taken even when the list lacks it; the box then keeps its item.
    Font.Face = face;
}

void TTextFontPanel::FontNameBoxCloseUp()
{
    QString name = FontNameBox->currentText();
    // A leading at sign marks a face for vertical writing.
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    // A face that is not installed gives way to the default face.
    if (FontNameBox->findText(name) < 0)
        name = FontNameBox->findText(DefaultFace) >= 0 ? DefaultFace : FontNameBox->itemText(0);
    selectFace(name);
    EndTyping();
    // Called last, so that the handler finds Font up to date. The codes are 0 for the face, 1
    // size, 2 style, 3 character gap and 4 line gap; OnSpin uses the same ones.
    if (OnChange)
        OnChange(0);
}

void TTextFontPanel::FontNameBoxEnter()
{
    QString typed = FontNameBox->currentText();
    if (typed.startsWith(QLatin1Char('@')))
        typed.remove(0, 1);
    // This match ignores case, while the one in FontNameBoxCloseUp does not. Selecting the item
    // first replaces typed text such as "arial" with the list's spelling. With no match the item
    // from slot 0 returns, or the first if that was -1.
    const int found = FontNameBox->findText(typed, Qt::MatchFixedString);
    FontNameBox->setCurrentIndex(found >= 0 ? found : std::max(0, FontValueTable[0]));
    FontNameBoxCloseUp();
}

void TTextFontPanel::applyStyleItem(int item)
{
    // Items 1 and 3 are the italic ones, 2 and 3 the bold ones; item 0, or -1 for none, clears
    // both.
    Font.Italic = item == 1 || item == 3;
    Font.Bold = item >= 2;
}

void TTextFontPanel::FontStyleBoxCloseUp()
{
    applyStyleItem(FontStyleBox->currentIndex());
    EndTyping();
    if (OnChange)
        OnChange(2);
}

void TTextFontPanel::FontStyleBoxEnter()
{
    FontStyleBoxCloseUp();
}

// ---- size ------------------------------------------------------------------------

void TTextFontPanel::FontSizeComboBoxCloseUp()
{
    const int item = FontSizeComboBox->currentIndex();
    // Item 0 without a typed size, the separator and no selection stand for no size, so the box
    // moves to item 2, 6 pt, before SizeValue is read.
    if ((item == 0 && FontValueTable[SizeCustom] == 0) || item == 1 || item < 0)
        FontSizeComboBox->setCurrentIndex(2);
    Font.Size = SizeValue();
    EndTyping();
    if (OnChange)
        OnChange(1);
}

void TTextFontPanel::FontSizeComboBoxEnter()
{
    int value = 0;
    if (!leadingNumber(FontSizeComboBox->currentText(), value) || value <= 0) {
        // Unreadable text or 0 brings back the item kept in slot 0: "abc" typed over item 7 gives
        // 12 pt again. OnChange still runs, through the CloseUp method.
        FontSizeComboBox->setCurrentIndex(std::max(0, FontValueTable[0]));
        FontSizeComboBox->setEditText(FontSizeComboBox->currentText());
        FontSizeComboBoxCloseUp();
        return;
    }
    value = std::min(value, MaxTypedSize);
    setCustom(FontSizeComboBox, SizeCustom, value, "pt");
    // The typed size now lives in item 0, so that is the item to go back to.
    FontValueTable[0] = 0;
    Font.Size = value;
    FontSizeComboBoxCloseUp();
}

void TTextFontPanel::SizeStep(bool up)
{
    // A step goes to the typed-value item even if the list has the number: up from 10 pt shows "11
    // pt" in item 0, not item 6.
    const int value = SizeValue() + (up ? 1 : -1);
    setCustom(FontSizeComboBox, SizeCustom, value, "pt");
    Font.Size = value;
    if (OnSpin)
        OnSpin(1, value);
}

// ---- gaps ------------------------------------------------------------------------

void TTextFontPanel::gapCloseUp(QComboBox* box, int customIndex, int code)
{
    const int item = box->currentIndex();
    // A typed gap of 0 counts as an empty slot, so it ends at item 6, 100 %, just as the separator
    // does.
    if ((item == 0 && FontValueTable[size_t(customIndex)] == 0) || item == 1 || item < 0)
        box->setCurrentIndex(6);
    // Both gaps are read again because this method serves either box; the one not touched keeps
    // its value.
    Font.CharGap = WidthGapValue();
    Font.LineGap = HeightGapValue();
    EndTyping();
    if (OnChange)
        OnChange(code);
}

void TTextFontPanel::WidthGapComboBoxCloseUp()
{
    gapCloseUp(WidthGapComboBox, WidthGapCustom, 3);
}

void TTextFontPanel::HeightGapComboBoxCloseUp()
{
    gapCloseUp(HeightGapComboBox, HeightGapCustom, 4);
}

void TTextFontPanel::gapEnter(QComboBox* box, int customIndex, void (TTextFontPanel::*closeUp)())
{
    int value = 0;
    if (!leadingNumber(box->currentText(), value)) {
        box->setCurrentIndex(std::max(0, FontValueTable[0]));
        box->setEditText(box->currentText());
    } else {
        // A typed 2500 becomes "1000 %". The value is stored before closeUp runs, since gapCloseUp
        // looks at the slot to decide whether item 0 may stay.
        setCustom(box, customIndex, std::min(value, MaxTypedGap), "%");
        FontValueTable[0] = 0;
    }
    (this->*closeUp)();
}

void TTextFontPanel::WidthGapComboBoxEnter()
{
    gapEnter(WidthGapComboBox, WidthGapCustom, &TTextFontPanel::WidthGapComboBoxCloseUp);
}

void TTextFontPanel::HeightGapComboBoxEnter()
{
    gapEnter(HeightGapComboBox, HeightGapCustom, &TTextFontPanel::HeightGapComboBoxCloseUp);
}

void TTextFontPanel::gapStep(QComboBox* box, int customIndex, int base, bool up, int code)
{
    // customIndex has to be base + 1: gapValue reads the typed value there, and setCustom writes
    // it to customIndex. With the two apart, repeated steps would start from the wrong number.
    const int value = gapValue(box, base) + (up ? 1 : -1);
    setCustom(box, customIndex, value, "%");
    Font.CharGap = WidthGapValue();
    Font.LineGap = HeightGapValue();
    if (OnSpin)
        OnSpin(code, value);
}

void TTextFontPanel::WidthGapStep(bool up)
{
    gapStep(WidthGapComboBox, WidthGapCustom, WidthGapBase, up, 3);
}

void TTextFontPanel::HeightGapStep(bool up)
{
    gapStep(HeightGapComboBox, HeightGapCustom, HeightGapBase, up, 4);
}

// ---- kept items and the settings file ------------------------------------------------

TTextPanelItems TTextFontPanel::Items() const
{
    return { FontNameBox->currentIndex(), FontStyleBox->currentIndex(), FontSizeComboBox->currentIndex(),
        WidthGapComboBox->currentIndex(), HeightGapComboBox->currentIndex() };
}

bool TTextFontPanel::selectable(const QComboBox* box, int item, int customIndex) const
{
    // Also turns away -1, which findText returns for a face that is not in the list.
    if (item < 0 || item >= box->count())
        return false;
    // A negative customIndex marks a box with neither separator nor typed item, where each item in
    // range will do.
    if (customIndex < 0)
        return true;
    // Item 1 is the separator; item 0 means only what the window holds.
    return item >= 2 || (item == 0 && FontValueTable[size_t(customIndex)] != 0);
}

void TTextFontPanel::SelectItems(const TTextPanelItems& items)
{
    // An item that cannot be selected leaves its box and its part of Font as they were. OnChange
    // is not called, so the caller has to pass the change on itself.
    if (selectable(FontNameBox, items.Font, -1)) {
        FontNameBox->setCurrentIndex(items.Font);
        Font.Face = FontNameBox->currentText();
    }
    if (selectable(FontStyleBox, items.Style, -1)) {
        FontStyleBox->setCurrentIndex(items.Style);
        applyStyleItem(items.Style);
    }
    if (selectable(FontSizeComboBox, items.Size, SizeCustom)) {
        FontSizeComboBox->setCurrentIndex(items.Size);
        Font.Size = SizeValue();
    }
    if (selectable(WidthGapComboBox, items.WidthGap, WidthGapCustom))
        WidthGapComboBox->setCurrentIndex(items.WidthGap);
    if (selectable(HeightGapComboBox, items.HeightGap, HeightGapCustom))
        HeightGapComboBox->setCurrentIndex(items.HeightGap);
    // Read only after both boxes are set, from whatever items they ended on.
    Font.CharGap = WidthGapValue();
    Font.LineGap = HeightGapValue();
}

TTextSettings TTextFontPanel::Settings() const
{
    TTextSettings s;
    // The face is kept by name, the rest as item numbers: 12 pt is stored as 7. A typed size is
    // stored as item 0 without its number, so it returns only while the slot is still filled.
    s.FontName = FontNameBox->currentText();
    s.FontSize = FontSizeComboBox->currentIndex();
    s.FontStyle = FontStyleBox->currentIndex();
    s.WidthGap = WidthGapComboBox->currentIndex();
    s.HeightGap = HeightGapComboBox->currentIndex();
    s.Antialiasing = cbTextAntialiasing->isChecked();
    return s;
}

void TTextFontPanel::ApplySettings(const TTextSettings& s)
{
    TTextPanelItems items;
    // An empty or unknown name gives -1, and SelectItems then keeps the present face.
    items.Font = s.FontName.isEmpty() ? -1 : FontNameBox->findText(s.FontName);
    items.Style = s.FontStyle;
    // An item the boxes do not have (a file edited by hand) gives the
    // default item.
    items.Size = selectable(FontSizeComboBox, s.FontSize, SizeCustom) ? s.FontSize : 7;
    // Item 6 is 100 % in both gap boxes, the same default that InitTextPanel selects.
    items.WidthGap = selectable(WidthGapComboBox, s.WidthGap, WidthGapCustom) ? s.WidthGap : 6;
    items.HeightGap = selectable(HeightGapComboBox, s.HeightGap, HeightGapCustom) ? s.HeightGap : 6;
    // SelectItems would skip a bad style and keep the old one; item 0 makes it regular instead.
    if (!selectable(FontStyleBox, items.Style, -1))
        items.Style = 0;
    SelectItems(items);
    cbTextAntialiasing->setChecked(s.Antialiasing);
}

TTextPanelState TTextFontPanel::State(const QString& programFont, const QString& defaultGuiFont) const
{
    TTextPanelState state;
    for (int i = 0; i < FontNameBox->count(); ++i)
        state.Fonts << FontNameBox->itemText(i);
    state.ProgramFont = programFont;
    state.DefaultGuiFont = defaultGuiFont;
    // A filled slot means that item 0 of that box stands for a real value.
    state.CustomSize = FontValueTable[SizeCustom] != 0;
    state.CustomWidthGap = FontValueTable[WidthGapCustom] != 0;
    state.CustomHeightGap = FontValueTable[HeightGapCustom] != 0;
    return state;
}

// ---- from a glyph ----------------------------------------------------------------

void TTextFontPanel::ShowGlyphFontName(const GlyphRecord& glyph)
{
    // Both sides are compared by local name, so a face matches whether the list has it under that
    // name or another that maps to it. The first match wins.
    const auto find = [this](const QString& face) {
        const QString local = GetLocalFontFaceName(face);
        for (int i = 0; i < FontNameBox->count(); ++i) {
            const QString item = FontNameBox->itemText(i);
            if (item == local || GetLocalFontFaceName(item) == local)
                return i;
        }
        return -1;
    };
    int index = find(FaceName(glyph.GlyphFont));
    // When the glyph's own face is not listed, the substitute is tried; if that fails too, the box
    // and Font.Face stay unchanged.
    if (index < 0)
        index = find(SubstituteFontName());
    if (index >= 0) {
        FontNameBox->setCurrentIndex(index);
        Font.Face = FontNameBox->itemText(index);
    }
    const int weight = glyph.GlyphFont.lfWeight;
    const bool italic = glyph.GlyphFont.lfItalic != 0;
    int item = -1;
    if (weight == 400)
        item = 0;
    else if (weight == 700)
        item = italic ? 3 : 2;
    else if (italic)
        item = 1;
    // An upright weight other than 400 or 700, such as 300, has no item and leaves the style as it
    // was.
    if (item >= 0) {
        FontStyleBox->setCurrentIndex(item);
        applyStyleItem(item);
    }
}

void TTextFontPanel::ShowGlyphSizes(const GlyphRecord& glyph)
{
    const auto show = [this](QComboBox* box, int base, int customIndex, int value) {
        // A listed gap selects its own item; any other goes into the typed-value slot, so 115
        // shows as "115 %" in item 0.
        for (int item = 2; item <= 11; ++item)
            if (FontValueTable[size_t(base + item)] == value) {
                box->setCurrentIndex(item);
                return;
            }
        setCustom(box, customIndex, value, "%");
    };
    // The added 0.001 makes up for binary fractions before the cut to an int: 1.15 * 100 can come
    // out just under 115 and would be cut to 114, while 1.151 * 100 gives 115.
    show(HeightGapComboBox, HeightGapBase, HeightGapCustom, int((glyph.LineSpacingFactor + 0.001) * 100));
    show(WidthGapComboBox, WidthGapBase, WidthGapCustom, int((glyph.SpacingFactor + 0.001) * 100));
    Font.LineGap = HeightGapValue();
    Font.CharGap = WidthGapValue();
    const int size = glyph.GlyphFont.lfHeight;
    Font.Size = size;
    // For sizes the slot number is the item number, so no base is added: a height of 24 is found
    // in slot 11 and selects item 11.
    for (int item = 2; item <= 15; ++item)
        if (FontValueTable[size_t(item)] == size) {
            FontSizeComboBox->setCurrentIndex(item);
            return;
        }
    // Reached only when no listed size fits. As with the gaps, the number goes into item 0, and
    // neither OnChange nor OnSpin is called for showing a glyph.
    setCustom(FontSizeComboBox, SizeCustom, size, "pt");
}
