// The work-area list window ("Window Library"): stored work areas of this
// run, each shown as a picture of its shape with its size in the active
// design's unit. "New" stores the active design's work area; Read, a double
// click or Load make the chosen one the active design's work area at the
// design's top-left corner, clipped to the design; the popup's Delete drops
// it; Exit closes the window and takes the check mark off View > WorkArea >
// Load. Entries live as long as the program runs.
#pragma once

#include "foundation/StringTable.h"

#include <QRegion>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

// One stored work area: its shape moved to start at (0, 0) and the size of
// its bounds.
struct TWorkAreaEntry {
    QRegion Region;
    int32_t Width = 0;
    int32_t Height = 0;
};

class TWindowLibForm : public QWidget {
    Q_OBJECT
public:
    explicit TWindowLibForm(QWidget* owner = nullptr);
    ~TWindowLibForm() override;

    // Rewrites every item's caption from its entry's size in the active
    // design's unit.
    void InitList();
    // Unchecks View > WorkArea > Load, hides the window, then tells
    // OnClosed (when set) with sender.
    void CloseWindow(QObject* sender);

    // New needs a work area on the active design, Read and Load a chosen
    // entry and a design.
    void UpdateButtons();

    void NewClick();
    void ReadClick();
    void DeleteClick();

    // "wXh": dots as whole numbers, inches and centimetres with two
    // decimals (unit 0 dot, 1 inch, 2 cm; a DPI below 1 counts in dots).
    static QString SizeCaption(int32_t width, int32_t height, int unit, int dpi);
    // The entry of a design's selection, or none for an empty region.
    static bool EntryOf(const QRegion& region, TWorkAreaEntry& out);

    std::vector<TWorkAreaEntry> Entries;  // one per list item, same order
    std::function<void(QObject* sender)> OnClosed;
    TStringTable StringTable;  // section "WindowLib"

    QToolButton* SpeedButton1 = nullptr;  // Load
    QToolButton* SpeedButton2 = nullptr;  // Save, hidden
    QToolButton* SpeedButton3 = nullptr;  // New
    QToolButton* SpeedButton4 = nullptr;  // Get a motif, not in this version
    QListWidget* WindowListView = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Read = nullptr;
    QPushButton* Exit = nullptr;
    QMenu* WindowlinIndex = nullptr;
    QAction* delete1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text(int index) const;
    void addItem(const TWorkAreaEntry& entry);
    void updateCount();
};

extern TWindowLibForm* WindowLibForm;
