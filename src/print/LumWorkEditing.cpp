// Typing into the fields of the sheet: the edit box below the view, the
// caret drawn on the sheet, scrolling after the caret and the next-field key.
#include "print/LumWork_F.h"

#include "platform/AnsiCodec.h"
#include "print/DocDraw.h"
#include "print/DocFile.h"
#include "print/VQDocArrow.h"
#include "print/VQDocChart.h"
#include "print/VQDocDate.h"
#include "print/VQDocEdit.h"
#include "print/VQDocFormula.h"
#include "print/VQDocInput.h"
#include "print/VQDocMemo.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheafLabel.h"
#include "print/VQDocSheet.h"
#include "print/VQDocument.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

// In these kinds Enter ends the editing instead of starting a new line.
bool oneLine(uint8_t kind) { return kind == dkNumber || kind == dkFormula || kind == dkDate || kind == dkEdit; }

bool inFillOrder(uint8_t kind) { return oneLine(kind) || kind == dkMemo; }

int32_t fillOrderOf(VQDocElement* e)
{
    switch (e->Kind) {
    case dkNumber: return static_cast<VQDocNumber*>(e)->FillOrder;
    case dkFormula: return static_cast<VQDocFormula*>(e)->FillOrder;
    case dkDate: return static_cast<VQDocDate*>(e)->FillOrder;
    case dkEdit: return static_cast<VQDocEdit*>(e)->FillOrder;
    case dkMemo: return static_cast<VQDocMemo*>(e)->FillOrder;
    default: return -1;
    }
}

// The edited text of a field, as 8-bit text.
QByteArray editedText(VQDocElement* e)
{
    switch (e->Kind) {
    case dkNumber: return static_cast<VQDocNumber*>(e)->ValueText;
    case dkFormula: return static_cast<VQDocFormula*>(e)->ValueText;
    case dkDate: return static_cast<VQDocDate*>(e)->DateText;
    case dkEdit: return static_cast<VQDocEdit*>(e)->GetText();
    case dkMemo: return static_cast<VQDocMemo*>(e)->MemoText;
    case dkArrow: return static_cast<VQDocArrow*>(e)->GetText();
    case dkSheafLabel: return static_cast<VQDocSheafLabel*>(e)->GetText();
    default: return {};
    }
}

// Null marks a kind with a single text; callers use it to choose between the two ways of storing.
TDocTexts* textsOf(VQDocElement* e)
{
    switch (e->Kind) {
    case dkEdit: return static_cast<VQDocEdit*>(e);
    case dkArrow: return static_cast<VQDocArrow*>(e);
    case dkSheafLabel: return static_cast<VQDocSheafLabel*>(e);
    default: return nullptr;
    }
}

void setEditedText(VQDocElement* e, const QByteArray& text)
{
    if (TDocTexts* texts = textsOf(e)) {
        texts->SetText(text);
        return;
    }
    // Number and Formula take the first line only: "12\n5" is stored as "12". Date and Memo take
    // the text whole.
    const QByteArray firstLine = text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n'));
    switch (e->Kind) {
    case dkNumber: static_cast<VQDocNumber*>(e)->SetValueText(firstLine); break;
    case dkFormula: static_cast<VQDocFormula*>(e)->SetValueText(firstLine); break;
    case dkDate: static_cast<VQDocDate*>(e)->DateText = text; break;
    case dkMemo: static_cast<VQDocMemo*>(e)->MemoText = text; break;
    default: break;
    }
}

// All the texts of a field: the five of a field with languages, else the
// edited text first.
std::array<QByteArray, 5> textsOfField(VQDocElement* e)
{
    if (const TDocTexts* texts = textsOf(e))
        return texts->GetTexts();
    // A single text goes into slot 0 with the rest empty, so two snapshots of one field can be
    // compared directly for either sort of kind.
    return { editedText(e), {}, {}, {}, {} };
}

// The target's rectangle on the sheet (an inner element's taken to its outer one).
TDocRect sheetRectOf(VQDocElement* e) { return e->PageRect(); }

} // namespace

void TLumWork::startEditing(VQDocElement* element)
{
    // Text and modified state are saved before the box is filled; sbCancelClick goes back to
    // exactly these two.
    SavedTexts = textsOfField(element);
    modifiedBeforeEdit_ = Modified;
    Memo->setEnabled(true);
    Memo->show();
    if (const TDocFont* font = element->GetFont())
        Memo->setFont(font->ToQFont());
    // The flag tells MemoChange that the program, not the user, is setting the text: it then only
    // records it as memoKept_.
    settingMemo_ = true;
    Memo->setPlainText(platform::decodeAnsi(editedText(element)));
    Memo->moveCursor(QTextCursor::End);
    Memo->document()->setModified(false);
    settingMemo_ = false;
    Memo->setFocus();
    Editing = true;
    sbOK->setEnabled(true);
    sbCancel->setEnabled(true);
    // Starting from off, the first timer tick makes the caret visible.
    BlinkOn = false;
    Timer1->start();
}

void TLumWork::MemoChange()
{
    const QString typed = Memo->toPlainText();
    if (settingMemo_) {
        memoKept_ = typed;
        return;
    }
    // The text goes into the file as bytes of the code page.
    const QByteArray bytes = platform::encodeAnsi(typed);
    // The limit is on encoded bytes, so the check has to come after the encoding and not count
    // characters.
    if (!FstStringFits(bytes)) {
        takeBackMemo(typed);
        return;
    }
    // The last accepted text, to which takeBackMemo returns when a later change is too long.
    memoKept_ = typed;
    if (!Memo->document()->isModified())
        return;
    VQDocElement* element = target();
    if (!element)
        return;
    // Compared before and after because an edit need not change what is stored, such as a second
    // line typed into a Number. All five texts count, since emptying the first empties the others.
    const std::array<QByteArray, 5> before = textsOfField(element);
    setEditedText(element, bytes);
    if (textsOfField(element) != before)
        Modified = true;
    Report->Refresh();
}

// The change that made the text too long is taken back (the caret stays
// where the change began) and the user is told why.
void TLumWork::takeBackMemo(const QString& refused)
{
    // Pasting 30 characters at position 40 leaves the cursor at 70; minus the growth of 30 it
    // returns to 40. The clamp keeps the position within the kept text when a selection was
    // replaced.
    const int grown = int(refused.size() - memoKept_.size());
    const int caret = int(std::clamp<qsizetype>(Memo->textCursor().position() - grown, 0, memoKept_.size()));
    const bool modified = Memo->document()->isModified();
    settingMemo_ = true;
    Memo->setPlainText(memoKept_);
    QTextCursor cursor = Memo->textCursor();
    cursor.setPosition(caret);
    Memo->setTextCursor(cursor);
    // Setting the text resets the document's modified flag, so the earlier state is put back.
    Memo->document()->setModified(modified);
    settingMemo_ = false;
    ShowMessageCode(FstTextLengthRefused, mbOK);
}

void TLumWork::sbOKClick()
{
    EndEditing();
    Report->Refresh();
}

void TLumWork::sbCancelClick()
{
    VQDocElement* element = target();
    if (element && textsOfField(element) != SavedTexts) {
        // All five texts are restored, because clearing the typed text during the edit has also
        // cleared the other languages.
        if (TDocTexts* texts = textsOf(element))
            texts->SetTexts(SavedTexts);
        else
            setEditedText(element, SavedTexts[0]);
        Modified = modifiedBeforeEdit_;
    }
    EndEditing();
    Report->Refresh();
}

bool TLumWork::eventFilter(QObject* watched, QEvent* event)
{
    // True swallows the key; false lets it go on to the box, which then edits its text.
    if (watched == Memo && event->type() == QEvent::KeyPress)
        return MemoKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

bool TLumWork::MemoKeyDown(int key)
{
    VQDocElement* element = target();
    if (!element)
        return false;
    if (key == Qt::Key_F1) {
        NextField();
        return true;
    }
    // For Memo, Arrow and SheafLabel the key passes through and adds a line.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && oneLine(element->Kind)) {
        EndEditing();
        Report->Refresh();
        return true;
    }
    // The caret follows once the key has changed the text (after Enter it
    // stands on the new line).
    QTimer::singleShot(0, this, [this] { followCaret(); });
    return false;
}

// Finds the upper end of the caret in sheet units, and the line height L, by measuring the box's
// current line in the field's font. The start of the line follows from the field's alignment, and
// the width before the cursor is added to it. False when no field is being edited; top is then
// left unset.
bool TLumWork::CaretPlace(TDocPoint& top, int& L)
{
    VQDocElement* element = target();
    if (!Editing || !element)
        return false;
    const TDocFont font = element->GetFont() ? *element->GetFont() : TDocFont {};
    L = LineHeight(font);
    const QTextCursor cursor = Memo->textCursor();
    int row = cursor.blockNumber();
    const int column = cursor.positionInBlock();
    const QString line = cursor.block().text();
    const int W = TextWidth(font, line);
    // P is the width of the text before the cursor, W that of the whole line; the alignments below
    // need both.
    int P = column < 1 ? 0 : TextWidth(font, line.left(column));
    const TDocRect r = sheetRectOf(element);
    // Keeps the caret inside the field when the text is wider: at a width of 100 and P = 120 it
    // stands at 96.
    if (element->Kind != dkArrow && r.Width() < P)
        P = r.Width() - 4;
    if (element->Kind == dkArrow) {
        auto* arrow = static_cast<VQDocArrow*>(element);
        const int n = VQDocArrow::LineCount(arrow->GetText());
        // The middle line, around which the rows are spread where the text is centred vertically.
        // With 3 lines h is 1, so rows 0, 1 and 2 lie at -L, 0 and +L from the centre.
        const int h = n / 2;
        const TDocPoint p0 = arrow->First, p1 = arrow->Second;
        int x = 0, y = 0;
        // In x, P - W / 2 centres the line on its anchor, P - W ends it there and P alone starts
        // it there. In y, (n - row) * L stacks the lines above the anchor: two lines of 20 start
        // 40 and 20 above it. Mode 0 chooses among these by the direction from First to Second.
        switch (arrow->ArrowMode) {
        case 0:
            if (p1.x == p0.x && p0.y < p1.y)
                x = p1.x + P - W / 2, y = p1.y + row * L + 2;
            else if (p1.x == p0.x)
                x = p1.x + P - W / 2, y = p1.y - (n - row) * L;
            else if (p1.x > p0.x)
                x = p1.x + P + 2, y = p1.y - L / 2 - (h - row) * L;
            else
                x = p1.x + P - W - 2, y = p1.y - L / 2 - (h - row) * L;
            break;
        case 1: x = (p0.x + p1.x) / 2 + P - W / 2, y = (p0.y + p1.y) / 2 - (h - row) * L; break;
        case 2: x = (p0.x + p1.x) / 2 + P - W / 2, y = p0.y - (n - row) * L; break;
        case 3: x = (p0.x + p1.x) / 2 + P - W / 2, y = p0.y + row * L + 2; break;
        case 4: x = p0.x + P - W - 2, y = (p0.y + p1.y - L) / 2 - (h - row) * L; break;
        case 5: x = p0.x + P + 2, y = (p0.y + p1.y - L) / 2 - (h - row) * L; break;
        default:
            // The text lies on the side of Second that faces Third: it starts at Second when Third
            // is to the right, else it ends there.
            x = p1.x < arrow->Third.x ? p1.x + P : p1.x + P - W;
            y = p1.y - (n - row) * L;
            break;
        }
        top = { x, y };
        return true;
    }
    int ox = r.Left + 2;
    int oy = (r.Top + r.Bottom - L) / 2;
    if (element->Kind == dkMemo) {
        auto* memo = static_cast<VQDocMemo*>(element);
        // The text begins below the caption, if there is one.
        oy = r.Top + 2 + (memo->Caption.isEmpty() ? 0 : memo->CaptionHeight);
        // The caret stays on the last line that fits in the field.
        while (row > 0 && (row + 1) * L > L / 3 + r.Height())
            --row;
    } else if (element->Kind == dkSheafLabel) {
        oy = r.Top + 2;
    } else {
        const uint8_t align = static_cast<VQDocText*>(element)->Align;
        ox = align == 3 ? r.Left + 2 : align == 5 ? r.Right - W - 2 : (r.Left + r.Right - W) / 2;
    }
    top = { ox + P, oy + row * L };
    return true;
}

void TLumWork::Timer1Timer()
{
    if (!Editing)
        return;
    BlinkOn = !BlinkOn;
    // The previous rectangle has to be redrawn as well, or a caret that has moved would leave its
    // old image behind.
    const TDocRect old = caretRect_;
    TDocPoint top;
    int L = 0;
    if (CaretPlace(top, L))
        caretRect_ = { top.x, top.y, top.x + 2, top.y + L };
    // Only the caret's rectangles are drawn again, not the sheet.
    Report->RefreshOverlay(old);
    Report->RefreshOverlay(caretRect_);
}

void TLumWork::drawOverlay(QPainter& dc)
{
    const ViewStatus v = Report->GetViewStatus();
    // While BlinkOn is false nothing is drawn, and the redraw asked for by the timer makes the
    // caret disappear.
    if (Editing && BlinkOn) {
        TDocPoint top;
        int L = 0;
        if (CaretPlace(top, L)) {
            caretRect_ = { top.x, top.y, top.x + 2, top.y + L };
            // Only the scroll position is subtracted, with no zoom applied, so this drawing is in
            // 1:1 units.
            DrawInvertFrame(dc, QPoint(top.x - v.PosX, top.y - v.PosY), QPoint(top.x + 3 - v.PosX, top.y + L + 1 - v.PosY));
        }
    }
    // After the first of the clicks in this mode, a line follows the pointer from the anchor.
    if (Mode == 2 && ClickCount == 1)
        DrawInvertLine(dc, QPoint(Anchor.x - v.PosX, Anchor.y - v.PosY),
            QPoint(CurrentPoint.x - v.PosX, CurrentPoint.y - v.PosY));
}

void TLumWork::followCaret()
{
    VQDocElement* element = target();
    TDocPoint top;
    int L = 0;
    if (!element || !CaretPlace(top, L) || !sheet_)
        return;
    const ViewStatus v = Report->GetViewStatus();
    // The tested point lies 4 to the right of the caret and 24 below its lower end, so the view
    // scrolls before the caret itself reaches the bottom edge.
    const TDocPoint c = v.ToScreen({ top.x + 4, top.y + L + 24 });
    const int pageW = sheet_->PageImage.width();
    const int pageH = sheet_->PageImage.height();
    const int viewW = Report->width();
    const int viewH = Report->height();
    if (c.x > viewW - 10) {
        long x = top.x - 300;
        // Does not scroll past the right end of the page.
        if (x >= pageW - viewW)
            x = pageW - viewW;
        Report->SetPosX(x);
        // The bar is set from the position the view reports, not from the requested one, so the
        // two stay in step.
        ScrollBarH->setValue(Report->GetViewStatus().PosX);
    } else if (c.x < 20 && v.PosX > 0) {
        Report->SetPosX(top.x - 200);
        ScrollBarH->setValue(Report->GetViewStatus().PosX);
    }
    if (c.y > viewH) {
        // Puts the lower end of the caret 200 below the top of the view, which leaves room for
        // further lines.
        long y = top.y + L - 200;
        if (y >= pageH - viewH)
            y = pageH - viewH;
        Report->SetPosY(y);
        ScrollBarV->setValue(Report->GetViewStatus().PosY);
    } else if (c.y < 20 && v.PosY > 0) {
        Report->SetPosY(top.y - 200);
        ScrollBarV->setValue(Report->GetViewStatus().PosY);
    }
}

void TLumWork::NextField()
{
    VQDocElement* element = target();
    if (!element || !inFillOrder(element->Kind) || !sheet_)
        return;
    int32_t wanted = fillOrderOf(element) + 1;
    // The order is circular: with 5 fields, the one after order 4 is order 0.
    if (wanted == sheet_->FieldCount)
        wanted = 0;
    // Used for the elements inside Inputs and Charts, where a Memo is not accepted; directly on
    // the sheet it is.
    const auto matches = [wanted](VQDocElement* e) { return oneLine(e->Kind) && fillOrderOf(e) == wanted; };
    VQDocElement* found = nullptr;
    for (const auto& e : sheet_->Elements) {
        if (inFillOrder(e->Kind) && fillOrderOf(e.get()) == wanted) {
            found = e.get();
        } else if (e->Kind == dkInput) {
            VQDocElement* value = static_cast<VQDocInput*>(e.get())->Value.get();
            if (value && matches(value))
                found = value;
        } else if (e->Kind == dkChart) {
            for (const auto& cell : static_cast<VQDocChart*>(e.get())->Cells)
                if (matches(cell.get())) {
                    found = cell.get();
                    break;
                }
        }
        // The first match in sheet order wins if two fields have the same order number.
        if (found)
            break;
    }
    if (!found) {
        showMessage(QStringLiteral("Can't find next item!"));
        return;
    }
    const TDocRect r = found->PageRect();
    const int g = Report->GridSpace();
    const TDocPoint p { r.Left + g, r.Top + g };
    // The jump is made as a left click just inside the field's corner, so it takes the same path
    // as choosing the field by mouse.
    ReportMouseDown(Qt::LeftButton, Qt::NoModifier, p.x, p.y);
    ScrollIntoView(Report->width(), Report->height(), sheet_->PageImage.height(), sheet_->PageImage.width(), p.x, p.y);
}

// The view's size is passed width first but the page's height first; all are ints, so a swap would
// compile unnoticed.
void TLumWork::ScrollIntoView(int viewWidth, int viewHeight, int pageHeight, int pageWidth, int x, int y)
{
    const ViewStatus v = Report->GetViewStatus();
    // Works on one axis and keeps the position while the target is in view with 100 to spare. For
    // a view of 600 on a page of 2000 at position 0, a target at 800 gives 750, one at 1700 is
    // held at 1400, and one at 550 gives 500, which snaps to 0.
    const auto place = [](int at, int pos, int viewSize, int pageSize) {
        if (!(at + 100 > pos + viewSize || at < pos))
            return pos;
        int p = at - 50;
        if (pageSize - viewSize <= p)
            p = pageSize - viewSize;
        else if (p <= 500)
            p = 0;
        // A page smaller than the view makes the limit negative; it then stays at 0.
        return std::max(p, 0);
    };
    const int px = place(x, v.PosX, viewWidth, pageWidth);
    const int py = place(y, v.PosY, viewHeight, pageHeight);
    if (px != v.PosX) {
        Report->SetPosX(px);
        ScrollBarH->setValue(Report->GetViewStatus().PosX);
    }
    if (py != v.PosY) {
        Report->SetPosY(py);
        ScrollBarV->setValue(Report->GetViewStatus().PosY);
    }
}
