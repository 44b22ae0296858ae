// The frame window. So far it loads the program-wide texts and takes the
// design paths a second start hands over; opening them comes with the
// document window.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QStringList>
#include <cstdint>

class TFileHistory;
class TStatusBar;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // A copy-data record from a second start: the path of a design to open.
    // Only ".vaz" (8-bit) and ".tfc" (full-colour) designs are taken; other
    // extensions are ignored. dwData is not used.
    void WMCopyData(uint32_t dwData, const QString& path);

    // Designs handed over and waiting to be opened.
    const QStringList& PendingFiles() const { return pendingFiles_; }

    // The MDI children (document windows among them), in creation order.
    int MDIChildCount() const;
    QWidget* MDIChildren(int index) const;
    QMdiArea* ClientArea = nullptr;

    // Set while the selection tool runs.
    uint8_t SelectionToolRunning = 0;

    // What the document windows call of the frame. Stand-ins that do nothing
    // until the frame's own canvas tabs, menus and status bar land.
    void AddCanvasTab(QWidget* window, const QString& text);
    void UpdateCanvasTab(QWidget* window, const QString& text, bool modified);
    void SelectCanvasTab(QWidget* window);
    void DeleteCanvasTab(QWidget* window);
    void UpdateMenuItems();
    TStatusBar* StatusBar = nullptr;  // none until the frame makes it
    TFileHistory* FileHistory = nullptr;  // none until the frame makes it
    uint8_t SaveMode = 2;  // storage mode of every design save

private:
    void FormCreate();
    void DeleteTemporaryFiles();

    QStringList pendingFiles_;
};

// The frame, once made.
extern TMainForm* MainForm;
