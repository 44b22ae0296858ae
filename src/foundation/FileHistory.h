// The recently closed designs: numbered items under the frame's "Reopen"
// menu, newest first, kept in section "History" and one section per entry of
// an ini file. The list is read when the history is made and written when it
// is destroyed; a click reopens the file through the owner's callback and
// takes the entry off the list (the file comes back when its window closes).
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

struct tagHistory {
    QString DirectoryName;
    QString FileName;
    int32_t Index = 0;  // file type code
    uint16_t BytesPerPixel = 0;  // bits per pixel of the image when it was added
};

class TFileHistory {
public:
    using TReopenCallback =
        std::function<void(const QString& folder, const QString& fileName, int32_t fileType, uint16_t bitsPerPixel)>;

    // Reads the list from iniFile; at most maximum entries are read, whatever
    // the file's "Count" says.
    TFileHistory(const QString& iniFile, int32_t maximum, TReopenCallback callback, QWidget* owner, QMenu* parentItem);
    // Clears the menu and writes the list.
    ~TFileHistory();
    TFileHistory(const TFileHistory&) = delete;
    TFileHistory& operator=(const TFileHistory&) = delete;

    // Puts the file on top; an entry of the same file name (any folder) goes.
    void Add(const QString& folder, const QString& fileName, int32_t fileType, uint16_t bitsPerPixel);
    void MenuItemClick(QAction* item);
    void RebuildMenu();
    void ClearMenu();

    const std::vector<std::unique_ptr<tagHistory>>& Entries() const { return entries_; }
    int32_t Maximum() const { return maximum_; }

    // The text the error dialog shows for a file that is gone.
    static QString DeletedFileText() { return QStringLiteral("This File has been deleted by user"); }
    // Longest folder or file name the list keeps, written and read: a path
    // the system can open at all. A longer one is not listed.
    static constexpr int MaxNameLength = 4096;

private:
    void Load();
    void Save() const;

    QString iniFile_;
    QPointer<QMenu> parentItem_;
    int32_t maximum_;
    std::vector<std::unique_ptr<tagHistory>> entries_;
    TReopenCallback callback_;
};

// The frame's history, once made.
extern TFileHistory* FileHistory;
