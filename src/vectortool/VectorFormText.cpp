// The vector tool window's Text Edit tool: rich texts typed on the canvas,
// the font panel, the blinking caret, the text clipboard and texts along a
// path.
#include "vectortool/VectorForm.h"

#include "foundation/Configuration.h"
#include "foundation/EditorHelpers.h"
#include "foundation/MessageCode.h"
#include "platform/gdi/GlyphCache.h"
#include "tools/MainMenu.h"
#include "vector/MissingFonts.h"
#include "vector/RichTextLayout.h"
#include "vector/VecHitTest.h"
#include "vector/VectorFontName.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"
#include "vectortool/TextFontPanel.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <utility>

namespace {

constexpr int TextEditTag = 7;

// The face of new texts: the configuration's match for the GUI's sans face.
QString defaultFace()
{
    return gdi::GlyphCache::Instance().FamilyOf(QStringLiteral("sans-serif"));
}

} // namespace

// Typed characters and input-method commits on the canvas, while a text is
// edited.
class TTextInputFilter : public QObject {
public:
    explicit TTextInputFilter(TVectorForm* form) : QObject(form), form_(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TVectorForm* form_;
};

bool TTextInputFilter::eventFilter(QObject*, QEvent* event)
{
    if (!VecDraw || !VecDraw->Text.TextEditing || form_->VectorToolType != TextEditTag)
        return false;
    if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!commit.isEmpty())
            form_->TypeText(commit);
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // A character beyond the basic plane (an emoji, a rare Hanja) comes as
    // a surrogate pair: it is printable by its code point, not by its first unit.
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    const bool pair = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate();
    if (!QChar::isPrint(pair ? QChar::surrogateToUcs4(text[0], text[1]) : char32_t(text[0].unicode())))
        return false;
    form_->TypeText(text);
    return true;
}

// Keys pressed in the tool window while a text is edited are the text's: the
// window manager gives the tool window the keyboard with the click on its
// Path Text button, and a button there would take a space as a click. They
// go to the canvas as if typed there; the window's own fields and boxes keep
// theirs (a list box takes arrows, letters and Enter to choose an item).
class TToolWindowKeys : public QObject {
public:
    TToolWindowKeys(QWidget* window, std::function<QWidget*()> canvas)
        : QObject(window), window_(window), canvas_(std::move(canvas))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !VecDraw || !VecDraw->Text.TextEditing)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_ || IsEditorFocused(widget) || qobject_cast<QComboBox*>(widget))
            return false;
        QWidget* canvas = canvas_();
        if (!canvas)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
            ushort(key->count()));
        QCoreApplication::sendEvent(canvas, &copy);
        return true;
    }

private:
    QWidget* window_;
    std::function<QWidget*()> canvas_;
};

// ---- building ----------------------------------------------------------------------

void TVectorForm::buildTextPanel()
{
    NewTextPanel = new TTextFontPanel(this, Strings);
    NewTextPanel->FontNameBox->addItems(InstalledVectorFonts().VectorFonts);
    NewTextPanel->InitTextPanel(defaultFace());
    // Applied once the box has closed, as a posted change (message 1880).
    NewTextPanel->OnChange = [this](int code) {
        // A face chosen is kept by the design at once; the other boxes when
        // the design or the tool is left.
        if (code == 0 && form_)
            form_->TextFontIndex = NewTextPanel->FontNameBox->currentIndex();
        PostTextPanelChange(code);
    };
    NewTextPanel->OnSpin = [this](int code, int) {
        if (VecDraw && VecDraw->Text.HasTextSelection)
            ApplyTextPanelValue(code);
    };
    layout()->addWidget(NewTextPanel);
    // The text being edited takes a change of the box at once.
    connect(NewTextPanel->cbTextAntialiasing, &QCheckBox::clicked, this, [this] { takeTextAntialiasBox(); });

    sbCurveTextDraw = new QToolButton(DrawPanel);
    sbCurveTextDraw->setObjectName(QStringLiteral("sbCurveTextDraw"));
    sbCurveTextDraw->setText(Strings.GetString(160));
    sbCurveTextDraw->setToolTip(Strings.GetString(95));
    DrawPanel->layout()->addWidget(sbCurveTextDraw);
    connect(sbCurveTextDraw, &QToolButton::clicked, this, [this] { sbCurveTextDrawClick(); });
    buildPathTextEdit();

    DrawCaret = new QTimer(this);
    DrawCaret->setInterval(300);
    connect(DrawCaret, &QTimer::timeout, this, [this] { DrawCaretTimer(); });
    textInput_ = new TTextInputFilter(this);
    toolWindowKeys_ = new TToolWindowKeys(this, [this]() -> QWidget* {
        return canvas_ && canvas_->iMainImage ? canvas_->iMainImage : nullptr;
    });

    QToolButton* textTool = ToolButtons[TextEditTag];
    textTool->setEnabled(true);
    later_.erase(textTool);
    connect(textTool, &QToolButton::clicked, this, [this, textTool] {
        DrawClick(textTool);
        if (VectorToolType == TextEditTag)
            LoadTextSettings();
    });
}

void TVectorForm::InitTextPanel()
{
    NewTextPanel->InitTextPanel(defaultFace());
}

void TVectorForm::LoadTextSettings()
{
    TextSettingsLoaded = true;
    const QString path = UserDezudezFile(VectorTextIni);
    if (path.isEmpty())
        return;
    NewTextPanel->ApplySettings(ReadTextSettings(path, NewTextPanel->State(ProgramFontName, defaultFace())));
}

void TVectorForm::SaveTextSettings()
{
    const QString path = UserDezudezFile(VectorTextIni);
    if (!path.isEmpty())
        WriteTextSettings(path, NewTextPanel->Settings());
}

void TVectorForm::keepTextPanel(TMainImageForm* form)
{
    if (!form)
        return;
    const TTextPanelItems items = NewTextPanel->Items();
    form->TextStyleIndex = items.Style;
    form->TextSizeIndex = items.Size;
    form->TextWidthGapIndex = items.WidthGap;
    form->TextHeightGapIndex = items.HeightGap;
}

void TVectorForm::restoreTextPanel(TMainImageForm* form)
{
    if (!form)
        return;
    NewTextPanel->SelectItems({ form->TextFontIndex, form->TextStyleIndex, form->TextSizeIndex,
        form->TextWidthGapIndex, form->TextHeightGapIndex });
}

bool TVectorForm::textToolDown() const
{
    return ToolMode == 1 && VectorToolType == TextEditTag;
}

void TVectorForm::showTextPanel()
{
    const bool text = textToolDown();
    if (!text && TextSettingsLoaded)
        SaveTextSettings();
    NewTextPanel->setVisible(text);
    if (text)
        DrawPanel->setVisible(false);
    if (VecDraw)
        VecDraw->TextToolDown = text;
    if (!text)
        endTextEdit();

    if (canvas_ && canvas_->iMainImage) {
        canvas_->iMainImage->setAttribute(Qt::WA_InputMethodEnabled, text);
        if (text)
            canvas_->iMainImage->installEventFilter(textInput_);
        else
            canvas_->iMainImage->removeEventFilter(textInput_);
    }
    if (text)
        qApp->installEventFilter(toolWindowKeys_);
    else
        qApp->removeEventFilter(toolWindowKeys_);
    if (text)
        DrawCaret->start();
    else
        DrawCaret->stop();
}

// ---- the edit ----------------------------------------------------------------------

void TVectorForm::bindTextEditor()
{
    if (!VecDraw || !form_)
        return;
    VecDraw->BindTextEditor();
    TTextEditor& editor = VecDraw->Text;
    editor.Repaint = [this] { repaintView(); };
    editor.ShowCaretGlyph = [this](const GlyphRecord* glyph) {
        caretGlyphChoice_ = -1;
        if (!glyph)
            return;
        NewTextPanel->ShowGlyphFontName(*glyph);
        NewTextPanel->ShowGlyphSizes(*glyph);
        caretGlyphColor_ = glyph->GlyphColor;
        caretGlyphChoice_ = Hooks::PaletteWindow().ChoiceIndex() & 0xFF;
        Hooks::PenWindow().ShowPenColour(glyph->GlyphColor);
    };
}

void TVectorForm::syncPanelFont()
{
    if (!VecDraw)
        return;
    TTextPanelFont font = NewTextPanel->Font;
    font.Color = typingColor();
    VecDraw->Text.Panel = font;
}

void TVectorForm::TypeText(const QString& text)
{
    if (!VecDraw || !VecDraw->Text.TextEditing)
        return;
    syncPanelFont();
    VecDraw->Text.TypeText(text);
    caretPhase_ = 0;
    textChanged();
}

void TVectorForm::textChanged()
{
    if (VecDraw && std::exchange(VecDraw->Text.RefusedBeyondReach, false))
        ShowMessageCode(WarnBeyondVectorReach, mbOK);
    // Every change of a text is recorded as a step before it is made, so
    // the mark follows the history (a key that changed nothing marks nothing).
    if (form_)
        form_->FollowHistoryMark();
    UpdateUndoButtons();
    repaintView();
}

// The text being edited is drawn as the Anti-Alias box says: when the box
// is clicked, and when an edit of a text drawn the other way begins.
void TVectorForm::takeTextAntialiasBox()
{
    if (VecDraw && VecDraw->Text.TextEditing
        && VecDraw->Text.SetTextAntialias(NewTextPanel->cbTextAntialiasing->isChecked()))
        textChanged();
}

void TVectorForm::leaveTextTool()
{
    NewTextPanel->EndTyping();
    endTextEdit();
    keepTextPanel(form_);
    if (TextSettingsLoaded)
        SaveTextSettings();
    TextSettingsLoaded = false;
    DrawCaret->stop();
    if (VecDraw)
        VecDraw->TextToolDown = false;
    if (MainMenuForm && MainMenuForm->VectorEditMode)
        MainMenuForm->SetVectorEditMode(false);
}

void TVectorForm::endTextEdit()
{
    if (VecDraw && VecDraw->Text.TextEditing) {
        if (!giveBackEmptyPathText())
            VecDraw->Text.End();
        UpdateUndoButtons();
        repaintView();
    }
    syncEditMode();
}

// A text begun on a path and left without a letter: the path comes back as
// it was and the step that began the text is forgotten, as if the button had
// not been pressed.
bool TVectorForm::giveBackEmptyPathText()
{
    TTextEditor& editor = VecDraw->Text;
    const TVecData* text = editor.Current();
    const uint64_t bundle = std::exchange(pathTextBundle_, 0);
    if (!form_ || !text || text->Words->CharCount() != 0 || !text->Words->Path || bundle == 0)
        return false;
    VQVectorUndo& undo = VecDraw->UndoOf(*form_);
    if (undo.UndoSerial() != bundle)
        return false;
    VecDraw->UndoVector(*form_, false);
    undo.DropLastBundle();
    editor.CurrentTextIndex = -1;
    editor.End();
    return true;
}

void TVectorForm::syncEditMode()
{
    // Keys typed on the canvas are text, not shortcuts, while a text is edited.
    const bool editing = VecDraw && VecDraw->Text.TextEditing && inVectorMode_;
    if (MainMenuForm && (MainMenuForm->VectorEditMode != 0) != editing)
        MainMenuForm->SetVectorEditMode(editing);
}

void TVectorForm::ApplyTextPanelValue(int code)
{
    if (!VecDraw || !VecDraw->Text.TextEditing)
        return;
    TTextEditor& editor = VecDraw->Text;
    syncPanelFont();
    const TTextPanelFont& font = NewTextPanel->Font;
    switch (code) {
    case 0:
        editor.SetTextFontName(font.Face, font.CharSet, font.PitchAndFamily);
        break;
    case 1:
        editor.SetTextFontSize(font.Size);
        break;
    case 2:
        editor.SetTextFontStyle(font.Bold, font.Italic, font.Underline, font.StrikeOut);
        break;
    case 3:
        editor.SetTextCharGap(NewTextPanel->WidthGapValue());
        break;
    case 4:
        editor.SetTextLineGap(NewTextPanel->HeightGapValue());
        break;
    default:
        return;
    }
    textChanged();
}

// The kind-5 text of the current layer under an image point: inside its box,
// or near its path.
int TVectorForm::textAt(int x, int y) const
{
    const TVecList& list = form_->VectorObjects();
    const int32_t key = TVecDraw::LayerKeyOf(*form_);
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const TVecData& object = *list[size_t(i)];
        if (object.Kind != VecPathText || !object.Words || !object.IsOnLayer(key))
            continue;
        const TileRect box = GetObjectExtent(object);
        if (object.Words->Path) {
            const int grow = object.Words->LineCount() ? object.Words->Lines[0]->LineHeight : 10;
            if (HitTestPath(*object.Words->Path, x, y, std::max(4, grow)) > 0)
                return i;
            continue;
        }
        if (x >= box.left && x <= box.right + 2 && y >= box.top && y <= box.bottom + 2)
            return i;
    }
    return -1;
}

bool TVectorForm::textMouseDown(Qt::MouseButton button, int x, int y)
{
    if (!form_ || !VecDraw)
        return false;
    if (ToolMode != 1 || VectorToolType != TextEditTag)
        return false;
    if (button != Qt::LeftButton)
        return true;
    TTextEditor& editor = VecDraw->Text;
    const int hit = textAt(x, y);
    if (hit >= 0) {
        NewTextPanel->EndTyping();
        bindTextEditor();
        editor.BeginEdit(hit, 0);
        const int caret = editor.CaretIndexAt(QPointF(x, y));
        editor.LocateTextCaret(caret);
        textDragFrom_ = caret;
        takeTextAntialiasBox();
    } else if (editor.TextEditing) {
        endTextEdit();
        textDragFrom_ = -1;
    } else {
        NewTextPanel->EndTyping();
        bindTextEditor();
        syncPanelFont();
        editor.BeginNew(NewRichText(TVecDraw::LayerKeyOf(*form_), QPoint(x, y), editor.Panel,
            NewTextPanel->cbTextAntialiasing->isChecked()));
        textDragFrom_ = -1;
    }
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->setFocus();
    syncEditMode();
    caretPhase_ = 0;
    repaintView();
    return true;
}

bool TVectorForm::textMouseMove(int x, int y)
{
    if (ToolMode != 1 || VectorToolType != TextEditTag || !VecDraw || !VecDraw->Text.TextEditing)
        return false;
    if (textDragFrom_ >= 0) {
        const int to = VecDraw->Text.CaretIndexAt(QPointF(x, y));
        if (to != textDragFrom_ || VecDraw->Text.HasTextSelection)
            VecDraw->Text.SelectRange(textDragFrom_, to);
    }
    return true;
}

bool TVectorForm::textMouseUp()
{
    if (ToolMode != 1 || VectorToolType != TextEditTag)
        return false;
    textDragFrom_ = -1;
    return true;
}

bool TVectorForm::textKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (!VecDraw || VectorToolType != TextEditTag || !VecDraw->Text.TextEditing || NewTextPanel->PanelTyping)
        return false;
    TTextEditor& editor = VecDraw->Text;
    const bool extend = shift & Qt::ShiftModifier;
    // The frame's shortcuts rest while a text is edited: the clipboard keys
    // are the text's.
    if ((shift & Qt::ControlModifier) && !(shift & (Qt::AltModifier | Qt::ShiftModifier))) {
        switch (key) {
        case 'X':
            CutText();
            return true;
        case 'C':
            CopyText();
            return true;
        case 'V':
            PasteText();
            return true;
        default:
            break;
        }
    }
    switch (key) {
    case 0x1B:  // Esc
        endTextEdit();
        return true;
    case 0x0D:  // Enter
        TypeText(QString(QChar(13)));
        return true;
    case 0x08:  // Backspace: the glyph before the caret, or the selection
        if (!editor.HasTextSelection) {
            if (editor.CaretIndex == 0)
                return true;
            editor.TextKeyDown(TkLeft);
        }
        editor.TextKeyDown(TkDelete);
        textChanged();
        return true;
    case TkDelete:
        editor.TextKeyDown(TkDelete);
        textChanged();
        return true;
    case TkLeft:
    case TkRight:
    case TkUp:
    case TkDown:
    case TkHome:
    case TkEnd:
        if (extend)
            editor.ExtendSelection(key);
        else
            editor.TextKeyDown(key);
        caretPhase_ = 0;
        repaintView();
        return true;
    case TkPageUp:
    case TkPageDown:
        editor.TextKeyDown(key);
        return true;
    default:
        // Letters reach the edit as typed text; other keys do nothing here.
        return key >= 0x20 && key < 0x80 && !(shift & Qt::ControlModifier);
    }
}

// ---- caret -------------------------------------------------------------------------

void TVectorForm::DrawCaretTimer()
{
    if (!VecDraw || VectorToolType != TextEditTag || !VecDraw->Text.TextEditing)
        return;
    // Drawn, kept, erased, kept.
    caretPhase_ = (caretPhase_ + 1) % 4;
    if (caretPhase_ == 0 || caretPhase_ == 2)
        repaintView();
}

bool TVectorForm::CaretShown() const
{
    return VecDraw && VecDraw->Text.TextEditing && VectorToolType == TextEditTag && caretPhase_ < 2;
}

void TVectorForm::UpdateTextCaret()
{
    if (VecDraw)
        VecDraw->UpdateTextCaret();
    repaintView();
}

void TVectorForm::paintTextCaret(QPainter& painter, const TVecPaintSettings& settings)
{
    if (!CaretShown() || VecDraw->Text.CurrentTextIndex < 0)
        return;
    TTextEditor& editor = VecDraw->Text;
    // The view may have zoomed or scrolled since the caret was placed.
    const TTextView now { settings.ZoomIn, settings.ZoomOut, settings.ScrollX, settings.ScrollY };
    const TTextView was = editor.View();
    if (now.ZoomIn != was.ZoomIn || now.ZoomOut != was.ZoomOut || now.ScrollX != was.ScrollX
        || now.ScrollY != was.ScrollY) {
        editor.SetView(now);
        editor.LocateTextCaret(editor.CaretIndex);
    }
    const QLineF caret = editor.CaretSegment().translated(-settings.OriginX, -settings.OriginY);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    QPen pen(Qt::white, 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawLine(caret);
    painter.restore();
}

// ---- text clipboard and colour -------------------------------------------------------

namespace {

QString systemClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void copyGlyphs(TTextEditor& editor)
{
    editor.CopyTextSelection();
    editor.SystemTextAtCopy = systemClipboardText();
}

// Text from another program as typed characters: line ends become line
// breaks, other control characters are left out.
QString typedFromOutside(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    text.removeIf([](QChar c) { return c.unicode() < 32 && c != QChar(u'\n'); });
    return text;
}

} // namespace

void TVectorForm::CopyText()
{
    if (VecDraw && VecDraw->Text.HasTextSelection)
        copyGlyphs(VecDraw->Text);
}

void TVectorForm::CutText()
{
    if (!VecDraw || !VecDraw->Text.HasTextSelection)
        return;
    copyGlyphs(VecDraw->Text);
    VecDraw->Text.TextKeyDown(TkDelete);
    textChanged();
}

void TVectorForm::PasteText()
{
    if (!VecDraw || !VecDraw->Text.TextEditing)
        return;
    TTextEditor& editor = VecDraw->Text;
    // Text another program put on the system clipboard since glyphs were
    // copied here goes in as typed, in the panel's font.
    const QString outside = systemClipboardText();
    if (!outside.isEmpty() && outside != editor.SystemTextAtCopy) {
        const QString typed = typedFromOutside(outside);
        if (!typed.isEmpty())
            TypeText(typed);
        return;
    }
    if (editor.TextClipboard.empty())
        return;
    if (editor.HasTextSelection)
        editor.TextKeyDown(TkDelete);
    if (TVecData* text = editor.Commit())
        editor.PasteTextClipboard(*text);
    textChanged();
}

void TVectorForm::ColorSelectedText()
{
    if (!VecDraw || !VecDraw->Text.HasTextSelection)
        return;
    VecDraw->Text.ColorSelectedText(penColor());
    textChanged();
}

bool TVectorForm::ToolCommand(TToolCommand command)
{
    if (!VecDraw || !VecDraw->Text.TextEditing)
        return false;
    switch (command) {
    case TToolCommand::CutText:
        CutText();
        return true;
    case TToolCommand::CopyText:
        CopyText();
        return true;
    case TToolCommand::PasteText:
        PasteText();
        return true;
    case TToolCommand::ColorSelectedText:
        ColorSelectedText();
        return true;
    case TToolCommand::DeleteSelection:
        // Delete reaches the text as its key.
        return true;
    default:
        return false;
    }
}

// ---- text along a path -----------------------------------------------------------------

// The path a new path text follows: the last selected path of the current
// layer that carries no text, else the newest such path; -1 when none.
int TVectorForm::curveTextPath() const
{
    if (!form_)
        return -1;
    const TVecList& list = form_->VectorObjects();
    const int32_t key = TVecDraw::LayerKeyOf(*form_);
    int newest = -1;
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const TVecData& o = *list[size_t(i)];
        if (!o.IsCurve() || !o.IsOnLayer(key) || o.PathOwner || !o.Children.empty() || o.Count < 1)
            continue;
        if (o.Selected)
            return i;
        if (newest < 0)
            newest = i;
    }
    return newest;
}

void TVectorForm::updateCurveTextButton()
{
    if (sbCurveTextDraw)
        sbCurveTextDraw->setEnabled(curveTextPath() >= 0 && !MirrorEditing());
    if (sbCurveTextEdit) {
        const auto [path, text] = curveTextEditTarget();
        sbCurveTextEdit->setEnabled((path >= 0 || text >= 0) && !MirrorEditing());
    }
}

void TVectorForm::sbCurveTextDrawClick()
{
    finishPath(false);
    endTextEdit();
    const int path = curveTextPath();
    if (path >= 0)
        CreatePathText(path);
    updateCurveTextButton();
}

void TVectorForm::CreatePathText(int pathIndex)
{
    TVecList& list = form_->VectorObjects();
    VQVectorUndo& undo = VecDraw->UndoOf(*form_);
    const int32_t key = TVecDraw::LayerKeyOf(*form_);
    syncPanelFont();
    auto text = NewRichText(key, QPoint(0, 0), VecDraw->Text.Panel, NewTextPanel->cbTextAntialiasing->isChecked());
    text->Bounds = {};
    auto path = CopyOf(*list[size_t(pathIndex)], key);
    path->LineWidth = 0;
    path->Selected = 0;
    undo.Record(UndoDelete, pathIndex, &list, 0, true);
    list.erase(list.begin() + pathIndex);
    text->Words->Path = path.get();
    path->PathOwner = text.get();
    list.push_back(std::move(path));
    list.push_back(std::move(text));
    const int32_t index = int32_t(list.size() - 1);
    undo.Record(UndoTextCreate, index, &list, 0, false);
    for (QToolButton* button : { ToolButtons[TextEditTag] })
        DrawClick(button);
    NewTextPanel->EndTyping();
    bindTextEditor();
    TTextEditor& editor = VecDraw->Text;
    editor.BeginEdit(index, 0);
    editor.TextUndoRecorded = true;
    syncEditMode();
    LayoutTextOnPath(*list.back());
    textChanged();
    pathTextBundle_ = undo.UndoSerial();
    giveKeysToCanvas();
}

void TVectorForm::giveKeysToCanvas()
{
    // The text is typed on the design: its window takes the keys from the
    // tool window whose button began the edit, or a space would press that
    // button and the letters would run the palette's shortcuts.
    if (!form_ || !form_->iMainImage)
        return;
    form_->iMainImage->activateWindow();
    focusCanvas();
}
