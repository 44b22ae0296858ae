// The DTP colour library window: one DTP colour book (".pcl") at a time as
// pages of chips, five pages of seven chips side by side, each chip labelled
// with one chosen field ("tag") of its entry. The window never reads the
// chosen book itself: opening a book copies it to a working copy in the
// per-user folder, and every later read and edit opens that copy.
//
// The window also prints the book (DTPColorLibraryPrint.cpp), keeps copies
// of it as files (DTPColorLibraryFiles.cpp) and holds the book maker.
#pragma once

#include "colour/ColorData.h"
#include "colour_controls/ColorChipColumn.h"
#include "foundation/StringTable.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class TNumEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QToolButton;
class TFolderCombo;
class TFolderTree;
class TSarvikBitmap;
class TStatusPanels;
class TUserColorDataForm;
class VQShape;

// The DTP book folder inside the colour folder ("Pantone"; "PANTONE" is read too).
QString PantoneFolder();
// The working copy of the open book: "Backup/pantonecolorlib.bak" in the
// per-user folder.
QString DtpWorkingCopyPath();
// The books a user can open, by name (file name without ".pcl"), sorted:
// the shipped ones of the Pantone folder and the user's own of the per-user
// colour folder, where the book maker saves; a name is listed once.
QStringList DtpBookNames();
// The file of a listed book; the user's own book comes before a shipped one
// of the same name.
QString DtpBookPath(const QString& name);

class TDTPColorLibraryForm : public QWidget {
    Q_OBJECT
public:
    enum TFileMode { ModeRead = 0, ModeSave = 1, ModeSaveAs = 2, ModeRename = 3, ModeDelete = 4 };
    static constexpr int Rows = 7;
    static constexpr int Columns = 5;

    using TChipRecord = TColorChip;
    using TChipColumn = TColorChipColumn;

    explicit TDTPColorLibraryForm(QWidget* owner = nullptr);
    ~TDTPColorLibraryForm() override;

    // Books and tags.
    // Before another book replaces an edited working copy, or the program
    // ends: the edits are saved as a copy (Yes), dropped (No) or kept
    // (Cancel, false).
    bool MayDropEdits();
    void OpenBook(bool keepKind, const QString& name, int index);
    void LibraryNameComboBxCloseUp();
    void FillBookList(QString folder);
    void ReadLibrarySettings(bool fill);
    void WriteLibrarySettings();
    void LoadBookTags();
    void ShowBookName(const TColorData& entry);
    QString GetTagName(int key) const;
    QString GetTagText(const TColorData& entry, int index) const;
    void ExchangeTags(int a, int b);
    void rzcomboTagChangeCloseUp();

    // Pages and chips.
    void InitForm();
    void ShowPages();
    int GetCurrentIndex() const { return CurrentPage * Rows + CurrentRow; }
    void GoToEntry(int index);
    void SelectChip(VQShape* chip);
    void ChipMouseDown(VQShape* chip, Qt::MouseButton button);
    void ChipDblClick(VQShape* chip);
    void sbAllToPaletteClick();
    void FormResize();
    void ScrollBarPantoneChange();
    void EditPageChange();
    void ButtonFirstPageClick();
    void ButtonCenterPageClick();
    void ButtonEndPageClick();
    void ButtonBeforePageClick();
    void ButtonNextPageClick();

    // Searches; the entry found becomes current and is copied into record.
    bool SearchColor(const QString& text, TColorData* record, bool exact, bool cont);
    bool FindNearestColor(uint8_t blue, uint8_t green, uint8_t red, uint32_t& colorRef, TColorData* record,
        QString& text);
    bool ReplaceCurrentEntry(TUserColorDataForm& entryForm);

    // Printing (0 small, 1 large layout; method 0 or 1 prints, 2 saves images).
    bool PrintLibrary(int layout, const QString& startPage, int method, int copies, const QString& pageCount);
    // The page image of the printed pages, as PrintLibrary builds it.
    bool BuildPageImage(TSarvikBitmap& page, int layout, int startPage, int pageCount, int pageWidth,
        int pageHeight, int& printedPages);

    // File operations and the book maker.
    void SbReadClick();
    void SbSaveClick();
    void SbSaveAsClick();
    void SbRenameClick();
    void SbDeleteClick();
    void sbMakeClick();
    void PFMFileListBoxClick();
    void PFMFileListBoxDblClick();
    void FileEditChange();
    void FileEditKeyDown(int key);
    void sbSv_asClick();
    void FilterComboBoxChange();
    void sbExitClick();
    bool DeleteFileW(const QString& path);
    void FillFileList();
    QString FileListFolder() const;
    QString SelectedFilePath() const;

    // True when the working copy holds no entry: no book was there to copy,
    // or it cannot be read.
    bool BookIsEmpty() const;
    // Reads entry index of the working copy; false when it cannot be read.
    bool ReadEntry(int index, TColorData& entry) const;
    // Every entry of the working copy.
    bool ReadAllEntries(std::vector<TColorData>& entries) const;
    std::vector<uint16_t> TagKeys() const;
    const std::vector<std::unique_ptr<TChipColumn>>& ChipColumns() const { return columns_; }

    // Controls.
    QWidget* Panel1 = nullptr;
    QToolButton* SbRead = nullptr;
    QToolButton* SbSave = nullptr;
    QToolButton* SbSaveAs = nullptr;
    QToolButton* SbRename = nullptr;
    QToolButton* SbDelete = nullptr;
    QToolButton* sbMake = nullptr;
    QWidget* Panel4 = nullptr;
    QComboBox* LibraryNameComboBx = nullptr;
    QLabel* lbBookName = nullptr;
    QComboBox* rzcomboTagChange = nullptr;
    QPushButton* sbAllToPalette = nullptr;
    TStatusPanels* StatusBar1 = nullptr;
    QWidget* Panel2 = nullptr;
    TFolderCombo* PFMDriveComboBox = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* FileEdit = nullptr;
    QPushButton* sbSv_as = nullptr;
    QComboBox* FilterComboBox = nullptr;
    QWidget* Panel5 = nullptr;
    TFolderTree* PFMDirectoryListBox = nullptr;
    QListWidget* PFMFileListBox = nullptr;
    QFrame* PanelPantone = nullptr;
    QScrollBar* ScrollBarPantone = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* ButtonFirstPage = nullptr;
    QPushButton* ButtonCenterPage = nullptr;
    QPushButton* ButtonEndPage = nullptr;
    TNumEdit* EditPage = nullptr;
    QPushButton* ButtonBeforePage = nullptr;
    QPushButton* ButtonNextPage = nullptr;
    QPushButton* sbExit = nullptr;

    // State.
    uint8_t BookKind = 0;
    int FileMode = ModeRead;
    int CurrentPage = -1;
    int CurrentRow = -1;
    QString BookName;
    QString WorkingCopy;
    QString FileMask = QStringLiteral("*.ucl");
    std::map<int, int16_t> TagMap;
    // The working copy holds entry edits that no file keeps yet.
    bool BookModified = false;
    // The user's copy the working copy was read from or last saved to; none
    // for a book of the book list.
    QString CopyFile;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds and prints (or saves) the pages once their range is known good.
    bool printPages(int layout, int start, int pages, int method, int copies);
    void BuildControls();
    void BuildFilePanels();
    void BuildPagePanel();
    QPushButton* AddPageButton(const char* name, int textItem, void (TDTPColorLibraryForm::*handler)());
    QToolButton* AddFileButton(QWidget* parent, const char* name, const QString& caption, bool checkable);
    bool EnsureBackupFolder();
    // Copies a book over the working copy (the edits go with it) and
    // remembers the name it is shown by; false leaves the working copy as
    // it was.
    bool TakeBook(const QString& source, const QString& name);
    void KeepEditedBook();
    bool SaveEditsAsCopy();
    void SaveCopyTo(const QString& target);
    void SetPaletteSearchMask(int key);
    QString SettingsSection() const;
    void ShowColorInfo(const TColorData& entry);
    void EditUserEntry(const TColorData& entry);
    void EndFileOperation();
    void RenameFile(const QString& path);

    TStringTable texts_;
    std::vector<std::unique_ptr<TChipColumn>> columns_;
    // Set while the colour-entry form runs over the window: the books it
    // opens are put back afterwards, edits included.
    bool entryFormOpen_ = false;
    bool keepAnswered_ = false;
    QString takenBook_;
};

// The DTP colour library window, none while there is none.
extern TDTPColorLibraryForm* DTPColorLibraryForm;
