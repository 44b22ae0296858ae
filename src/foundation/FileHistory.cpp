/*
 * Keeps the list of recently used files, newest first, in an INI file and mirrors it in a menu.
 * The constructor loads the list and the destructor saves it; in between, Add and MenuItemClick
 * change the entries and call RebuildMenu. The menu belongs wholly to the history, since a rebuild
 * removes all its actions. The position of an item in the menu is the position of its entry in the
 * list, and a click relies on this.
 */
#include "foundation/FileHistory.h"

#include "foundation/MessageCode.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>

#include <algorithm>

TFileHistory* FileHistory = nullptr;

namespace {

const QString HistorySection = QStringLiteral("History");

// The entries' sections are numbered from 0: "History0", "History1" and so on, beside "History",
// which holds the count.
QString entrySection(int position) { return HistorySection + QString::number(position); }

QString entryPath(const tagHistory& entry) { return entry.DirectoryName + u'/' + entry.FileName; }

// The path as a menu shows it: an ampersand in it is a character, not the
// mark of a key, and a path that would make the menu wider than half the
// screen loses the middle of its folder (the item's tooltip gives it whole).
QString menuPath(const QMenu& menu, const QString& path)
{
    // The item's number and the menu's margins beside the path.
    constexpr int ItemFrame = 100;
    QString shown = path;
    if (const QScreen* screen = menu.screen()) {
        // On a screen 1920 wide the path gets 1920 / 2 - 100 = 860 pixels; the lower bound of 100
        // keeps some room on a very narrow one.
        const int room = std::max(ItemFrame, screen->availableGeometry().width() / 2 - ItemFrame);
        shown = QFontMetrics(menu.font()).elidedText(path, Qt::ElideMiddle, room);
    }
    // Doubling comes after shortening, so the width is measured on the text as it will look and
    // the cut cannot split a pair of ampersands.
    return shown.replace(u'&', QStringLiteral("&&"));
}

} // namespace

// A negative maximum becomes 0, since RebuildMenu casts it to size_t, where a negative number
// would turn into a huge limit.
TFileHistory::TFileHistory(
    const QString& iniFile, int32_t maximum, TReopenCallback callback, QWidget* owner, QMenu* parentItem)
    : iniFile_(iniFile), parentItem_(parentItem), maximum_(std::max(maximum, 0)), callback_(std::move(callback))
{
    Load();
}

TFileHistory::~TFileHistory()
{
    ClearMenu();
    Save();
}

void TFileHistory::Load()
{
    const platform::TIniFile ini(iniFile_);
    // The stored count is capped by the present maximum, so a list saved under a larger limit
    // loses its oldest entries. A missing, zero or negative count loads nothing.
    const int count = std::min(ini.ReadInteger(HistorySection, QStringLiteral("Count"), 0), maximum_);
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        const QString section = entrySection(i);
        auto entry = std::make_unique<tagHistory>();
        entry->DirectoryName = ini.ReadString(section, QStringLiteral("DirectoryName"), QString()).left(MaxNameLength);
        entry->FileName = ini.ReadString(section, QStringLiteral("FileName"), QString()).left(MaxNameLength);
        entry->Index = ini.ReadInteger(section, QStringLiteral("Index"), 0);
        entry->BytesPerPixel = uint16_t(ini.ReadInteger(section, QStringLiteral("BytesPerPixel"), 0));
        entries_.push_back(std::move(entry));
    }
    RebuildMenu();
}

void TFileHistory::Save() const
{
    platform::TIniFile ini(iniFile_);
    // Load reads no section beyond this count, so sections left over from a longer list do no
    // harm.
    ini.WriteInteger(HistorySection, QStringLiteral("Count"), int(entries_.size()));
    for (size_t i = 0; i < entries_.size(); ++i) {
        const tagHistory& entry = *entries_[i];
        const QString section = entrySection(int(i));
        ini.WriteString(section, QStringLiteral("DirectoryName"), entry.DirectoryName);
        ini.WriteString(section, QStringLiteral("FileName"), entry.FileName);
        ini.WriteInteger(section, QStringLiteral("Index"), entry.Index);
        ini.WriteString(section, QStringLiteral("BytesPerPixel"), QString::number(entry.BytesPerPixel));
    }
    ini.UpdateFile();
}

void TFileHistory::Add(const QString& folder, const QString& fileName, int32_t fileType, uint16_t bitsPerPixel)
{
    if (folder.size() > MaxNameLength || fileName.size() > MaxNameLength)
        return;
    // Only the file name is compared: adding "a.vaz" from another folder replaces the older
    // "a.vaz". The fresh entry then goes to the front.
    std::erase_if(entries_, [&](const std::unique_ptr<tagHistory>& e) { return e->FileName == fileName; });
    auto entry = std::make_unique<tagHistory>();
    entry->DirectoryName = folder;
    entry->FileName = fileName;
    entry->Index = fileType;
    entry->BytesPerPixel = bitsPerPixel;
    entries_.insert(entries_.begin(), std::move(entry));
    RebuildMenu();
}

void TFileHistory::ClearMenu()
{
    if (!parentItem_)
        return;
    const QList<QAction*> items = parentItem_->actions();
    for (QAction* item : items) {
        parentItem_->removeAction(item);
        // Later, not now: the item may be the one whose click runs this.
        if (item->parent() == parentItem_)
            item->deleteLater();
    }
}

void TFileHistory::RebuildMenu()
{
    ClearMenu();
    // Cutting from the end drops the oldest entries; with a maximum of 0 the list stays empty.
    // This happens even without a menu, so the limit also holds for what Save writes.
    if (entries_.size() > size_t(maximum_))
        entries_.resize(size_t(maximum_));
    if (entries_.empty() || !parentItem_)
        return;
    parentItem_->setToolTipsVisible(true);
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new QAction(parentItem_);
        const QString path = entryPath(*entries_[i]);
        item->setText(u'&' + QString::number(i + 1) + u' ' + menuPath(*parentItem_, path));
        item->setToolTip(path);
        // The menu is the context object, so the connection ends with it; the item is passed along
        // for MenuItemClick to look up its position.
        QObject::connect(item, &QAction::triggered, parentItem_, [this, item] { MenuItemClick(item); });
        parentItem_->addAction(item);
    }
}

void TFileHistory::MenuItemClick(QAction* item)
{
    if (!parentItem_)
        return;
    const qsizetype position = parentItem_->actions().indexOf(item);
    if (position < 0 || size_t(position) >= entries_.size())
        return;
    // A copy, not a reference: the callback may call Add, which can destroy the stored entry while
    // its fields are still needed below.
    const tagHistory entry = *entries_[size_t(position)];
    if (QFileInfo(entryPath(entry)).isFile()) {
        if (callback_)
            callback_(entry.DirectoryName, entry.FileName, entry.Index, entry.BytesPerPixel);
    } else {
        TMessageRequest request;
        request.Kind = mtError;
        request.Caption = QStringLiteral("Error");
        request.Text = DeletedFileText();
        request.Buttons = mbOK;
        RunMessageDialog(request);
    }
    // The callback may have added entries; the clicked one is found again by
    // its name and folder.
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const std::unique_ptr<tagHistory>& e) {
        return e->FileName == entry.FileName && e->DirectoryName == entry.DirectoryName;
    });
    // The clicked entry leaves the list whether its file was found or not. If the callback has
    // already removed it, there is nothing to erase.
    if (it != entries_.end())
        entries_.erase(it);
    RebuildMenu();
}
