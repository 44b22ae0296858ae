// The order-sheet editor: a worksheet from the start template shown in run
// view at 1:1, where the designer fills in fields, signs, places arrows,
// puts pictures into image fields and opens and saves ".fst" files.
//
// Modes: 0 select and edit, 1 signing (dragging draws on the selected
// signature), 2 placing an arrow (two clicks). The caret and the arrow's
// rubber band are overlay state drawn by the view's OnEditPaint.
#pragma once

#include "foundation/MessageCode.h"
#include "print/DocTypes.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollBar;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TSarvikBitmap;
class VQDocElement;
class VQDocSheet;
class VQDocument;

class TLumWork : public QWidget {
    Q_OBJECT
public:
    explicit TLumWork(QWidget* mainWindow);
    ~TLumWork() override;

    // Shows dialogs modally; the program routes them through the frame's.
    std::function<int(QDialog&)> ExecModal;
    // Prints the sheet on the program's printer; tests record it here.
    std::function<bool(VQDocSheet& sheet, int copies, bool centred, int language, int firstPage, int lastPage)>
        PrintSheet;

    // Handlers, by the names the form gives them.
    void FormResize();
    // True when the editor may close.
    bool FormCloseQuery();
    // Asks whether the changed sheet is to be saved; the answer.
    int askToSave(TMsgDlgButtons buttons);
    void ScrollBarHChange(int position);
    void ScrollBarVChange(int position);
    void ReportMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ReportMouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y);
    void ReportDblClick();
    void ArrowMenuClick(int tag);
    void tbArrowMouseDown();
    void tbFontClick();
    void DataClear1Click();
    void MemoChange();
    bool MemoKeyDown(int key);
    void sbOKClick();
    void sbCancelClick();
    void Timer1Timer();
    void tbNewClick();
    // Asks for copies, centring and language, then prints the whole sheet.
    void rbPrintClick();
    void tbOpenClick();
    // True when the sheet was written.
    bool tbSaveClick();
    bool SaveWithPrompt(const QString& name);
    void NextField();
    void EndEditing();

    bool LoadPicture(const QString& path, TSarvikBitmap* target);
    TMessageCode InitFormFile(const QString& folder, const QString& name, TSarvikBitmap* target, int bits,
        uint8_t type);
    void UpdateScrollBars();
    int CountArrows() const;
    // Whether Set Font acts on the element; whether Data Clear has
    // something to clear at a sheet point.
    static bool TakesFont(const VQDocElement* element);
    bool HasDataAt(TDocPoint p) const;
    bool ShowSheet();
    // The caret's top-left in sheet units and its line height; false when
    // no field is edited.
    bool CaretPlace(TDocPoint& top, int& lineHeight);
    VQDocSheet* Sheet() const { return sheet_.get(); }
    // The settings of the editor's folders ("LumWorkStart", "LumWork", "Bin").
    static QString ReadDirectory(const QString& name);
    static void WriteDirectory(const QString& name, const QString& value);

    QWidget* Panel1 = nullptr;
    VQDocument* Report = nullptr;
    QScrollBar* ScrollBarH = nullptr;
    QScrollBar* ScrollBarV = nullptr;
    QWidget* Panel3 = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QToolButton* sbOK = nullptr;
    QToolButton* sbCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> StatusPanels {};
    QToolBar* ToolBar1 = nullptr;
    QAction* tbNew = nullptr;
    QAction* tbOpen = nullptr;
    QAction* tbSave = nullptr;
    QAction* rbPrint = nullptr;
    QAction* tbPreview = nullptr;
    QAction* tbCut = nullptr;
    QAction* tbCopy = nullptr;
    QAction* tbPaste = nullptr;
    QToolButton* tbArrow = nullptr;
    QToolButton* tbLine = nullptr;
    QAction* tbImage = nullptr;
    QAction* tbText = nullptr;
    QAction* tbFont = nullptr;
    QFrame* Shape = nullptr;
    QMenu* ArrowPopup = nullptr;
    QMenu* SignPopup = nullptr;
    QTimer* Timer1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog = nullptr;
    QFileDialog* ImageDialog = nullptr;

    int Mode = 0;
    int ClickCount = 0;
    int ArrowKind = 0;
    TDocPoint ClickPoint;
    TDocPoint Anchor;
    TDocPoint CurrentPoint;
    TDocPoint PreviousPoint;
    bool Editing = false;
    std::array<QByteArray, 5> SavedTexts;
    // The sheet differs from its file. Set only by what changes the sheet:
    // a field's text or font, a picture, a signature, an annotation placed,
    // moved or cleared; never by selecting, scrolling or a dialog cancelled.
    bool Modified = false;
    QString FileName = QStringLiteral("Noname.fst");
    // The name Save proposes: the last sheet opened or saved, empty after New.
    QString OpenFileName;
    TDocFont EditorFont;
    uint32_t IndicatorColor = 0;
    bool BlinkOn = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildToolBar();
    void OpenStartTemplate();
    void replaceSheet();
    bool loadSheet(const QString& path);
    bool readSheet(const QString& path);
    // The sheet New or Open is to load, after the question about a modified
    // sheet; empty when the user stopped (or a save he asked for failed).
    QString chooseReplacement(const QString& folder);
    // Writes the sheet where the Save dialog says; the path, or empty.
    QString writeSheet(const QString& proposed);
    QString runFileDialog(QFileDialog& dialog, const QString& folder, const QString& name);
    void showMessage(const QString& text);
    void setStatusPath(const QString& path);
    void startEditing(VQDocElement* target);
    VQDocElement* target() const;
    void pressInModeZero(Qt::MouseButton button, TDocPoint p);
    void placeArrowPoint(TDocPoint p);
    void drawOverlay(QPainter& dc);
    void followCaret();
    // Something other than the text of the field being edited changed.
    void markChanged();
    void ScrollIntoView(int viewWidth, int viewHeight, int pageHeight, int pageWidth, int x, int y);
    TDocRect caretRect_;

    std::unique_ptr<VQDocSheet> sheet_;
    QWidget* mainWindow_ = nullptr;
    bool settingMemo_ = false;
    // The edit box's text as it last was within what a sheet file holds:
    // a change past that is taken back to it.
    QString memoKept_;
    void takeBackMemo(const QString& refused);
    // What Modified goes back to when Cancel restores the edited field's
    // text: its value when the edit began, or true once anything else
    // changed (or the typed text was saved) during the edit.
    bool modifiedBeforeEdit_ = false;
};

// The one editor of the run, while its window exists.
extern TLumWork* LumWork;
