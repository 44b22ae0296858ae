// The list of the file manager: building it (with thumbnails in the large
// view), the status bar, the column sort, the searches, the preview and the
// hover text.
#include "filemanager/FileManagerForm.h"

#include "filemanager/FileManagerThumbnails.h"
#include "files/FileType.h"
#include "foundation/ErrorLog.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <new>

namespace {

constexpr int HeadRole = Qt::UserRole + 1;
constexpr int HasHeadRole = Qt::UserRole + 2;
constexpr int UnreadableRole = Qt::UserRole + 3;
constexpr int DepthRole = Qt::UserRole + 4;
// FileManager text of a listed design file that cannot be read.
constexpr int UnreadableText = 41;

QString versionText(uint32_t head)
{
    // Divided, not multiplied by 0.01: 303 * 0.01 is 3.0300000000000002.
    const uint16_t version = uint16_t(head >> 16);
    return QString::number(version / 100.0, 'f', QLocale::FloatingPointShortest);
}

} // namespace

int TFileManagerForm::ItemCount() const { return Items->rowCount(); }

QString TFileManagerForm::ItemCaption(int row) const
{
    const QStandardItem* item = Items->item(row, 0);
    return item ? item->text() : QString();
}

QList<int> TFileManagerForm::SelectedRows() const
{
    QList<int> rows;
    // The icon views select the name alone, the report view whole rows.
    for (const QModelIndex& index : ListView->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---- listing -----------------------------------------------------------------

void TFileManagerForm::AddListItem(const QString& name, const filemanager::FileFacts& file, int icon,
    const QImage* thumbnail)
{
    filemanager::ItemColumns columns;
    filemanager::ReadItemColumns(file, columns);
    auto* caption = new QStandardItem(name);
    if (thumbnail)
        caption->setIcon(QIcon(QPixmap::fromImage(*thumbnail)));
    else
        caption->setIcon(KindIcon(icon));
    Items->appendRow({ caption, new QStandardItem(columns.Size), new QStandardItem(columns.Type),
        new QStandardItem(columns.Date) });
}

void TFileManagerForm::InitData(bool onlyIfChanged, const QString& search)
{
    progress_->SetMax(100);
    progress_->SetPosition(0);
    const QString folder = TreePath();
    if (onlyIfChanged && folder == CurrentFolder && FilterComboBox->currentText() == ListedFilter
        && FilterComboBox->currentIndex() == ListedFilterIndex)
        return;
    try {
        Items->removeRows(0, Items->rowCount());
        ListedHeaders.clear();
        CurrentFolder = folder;
        ListedFilter = FilterComboBox->currentText();
        ListedFilterIndex = FilterComboBox->currentIndex();
        ++ScanCount;
        Names = filemanager::ScanFolder(CurrentFolder, CurrentMask, search);
        SearchStart = 0;
        if (LargeView && !Names.isEmpty()) {
            const QString caption = windowTitle();
            setWindowTitle(Text(33));
            InitLargeData();
            setWindowTitle(caption);
            return;
        }
        const int icon = FilterComboBox->currentIndex();
        for (int i = 0; i < Names.size(); ++i) {
            int itemIcon = icon;
            if (CurrentFileType == 27)
                itemIcon = int(GetFileTypeFromExt(FileExtension(Names[i]).toLower())) - 1;
            filemanager::FileFacts file;
            filemanager::StatFile(QDir(CurrentFolder).filePath(Names[i]), file);
            AddListItem(Names[i], file, itemIcon, nullptr);
            progress_->SetPosition(100.0 / Names.size() * (i + 1));
        }
    } catch (const std::bad_alloc&) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("FileManagerForm.cpp"), QStringLiteral("TFileManagerForm::InitData"),
            __LINE__);
        ShowCode(ErrNoMemory);
    }
    LastFilterIndex = FilterComboBox->currentIndex();
    UpdateStatusBar();
    progress_->Finish();
}

void TFileManagerForm::InitLargeData()
{
    ListedHeaders.clear();
    ListedDepths.assign(size_t(Names.size()), 0);
    ListView->setUpdatesEnabled(false);
    const QString folder = QFileInfo(CurrentFolder).absoluteFilePath() + QLatin1Char('/');
    for (int i = 0; i < Names.size(); ++i) {
        // One look at the file serves its thumbnail and its columns.
        filemanager::FileFacts file;
        filemanager::StatFile(folder + Names[i], file);
        const uint8_t type = CurrentFileType == ftByExtension
            ? GetFileTypeFromExt(FileExtension(Names[i]).toLower())
            : CurrentFileType;
        const filemanager::ThumbnailResult thumbnail = filemanager::MakeThumbnail(file, type, filemanager::ThumbnailLimit);
        if (!thumbnail.Listed)
            continue;
        AddListItem(Names[i], file, 0, &thumbnail.Image);
        if (thumbnail.Unreadable) {
            QStandardItem* item = Items->item(Items->rowCount() - 1, 0);
            item->setData(true, UnreadableRole);
            item->setToolTip(Text(UnreadableText));
        }
        if (thumbnail.HasHead) {
            ListedHeaders.push_back(thumbnail.Head);
            QStandardItem* item = Items->item(Items->rowCount() - 1, 0);
            item->setData(thumbnail.Head, HeadRole);
            item->setData(true, HasHeadRole);
            // Stripe files tell their thumbnail's depth on hovering.
            if (type == ftStp) {
                ListedDepths[size_t(Items->rowCount() - 1)] = thumbnail.Depth;
                item->setData(thumbnail.Depth, DepthRole);
            }
        }
        progress_->SetPosition(100.0 / Names.size() * (i + 1));
    }
    progress_->Finish();
    ListView->setUpdatesEnabled(true);
    LastFilterIndex = FilterComboBox->currentIndex();
    UpdateStatusBar();
}

// ---- status bar --------------------------------------------------------------

void TFileManagerForm::SetStatus(int panel, const QString& text)
{
    panelTexts_[panel] = text;
    StatusBar->Panels[size_t(panel)].Text = text;
    StatusBar->update();
}

QString TFileManagerForm::StatusText(int panel) const { return panelTexts_[panel]; }

void TFileManagerForm::UpdateStatusBar()
{
    SetStatus(0, filemanager::CountText(Items->rowCount()));
    SetStatus(1, filemanager::DiskSpaceText(TreePath()));
}

// ---- sort --------------------------------------------------------------------

void TFileManagerForm::ListViewColumnClick(int column)
{
    if (column < 0 || column > 3)
        return;
    SortAscending[column] = !SortAscending[column];
    struct Row {
        filemanager::SortRow Key;
        QList<QStandardItem*> Items;
    };
    std::vector<Row> rows;
    while (Items->rowCount() > 0) {
        Row row;
        row.Items = Items->takeRow(0);
        row.Key.Name = row.Items[0]->text();
        row.Key.Columns = { row.Items[1]->text(), row.Items[2]->text(), row.Items[3]->text() };
        rows.push_back(std::move(row));
    }
    const bool ascending = SortAscending[column];
    std::stable_sort(rows.begin(), rows.end(),
        [&](const Row& a, const Row& b) { return filemanager::SortsBefore(a.Key, b.Key, column, ascending); });
    for (Row& row : rows)
        Items->appendRow(row.Items);
}

// ---- searches ----------------------------------------------------------------

void TFileManagerForm::SearchSpeedBtnClick()
{
    if (Input->text().isEmpty())
        return;
    if (SearchSpeedBtn->isChecked()) {
        InitData(false, Input->text());
    } else {
        Input->clear();
        InitData(false, QString());
    }
}

void TFileManagerForm::RunFindNext(bool reset)
{
    if (reset) {
        SearchStart = 0;
        SearchText = Input->text().toLower();
    }
    QStringList names;
    for (int row = 0; row < Items->rowCount(); ++row)
        names << ItemCaption(row).toLower();
    const int start = SearchStart;
    const filemanager::FindResult result = filemanager::FindNext(names, start, SearchText);
    if (result.Found >= 0) {
        QAbstractItemView* view = ListStack->currentWidget() == ReportView ? static_cast<QAbstractItemView*>(ReportView)
                                                                            : static_cast<QAbstractItemView*>(ListView);
        const QModelIndex index = Items->index(result.Found, 0);
        ListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->setFocus();
        view->scrollTo(index);
        SearchStart = result.NextStart;
        SetStatus(1, QStringLiteral("%1/%2").arg(result.Before).arg(result.Total));
        return;
    }
    // Nothing from the start: the text is nowhere in the list. Nothing
    // after an earlier match: no further one.
    ShowText(start == 0 ? 73 : 74);
}

// ---- preview and hover -------------------------------------------------------

void TFileManagerForm::ImagePreview(int index)
{
    if (index < 0 || index >= Items->rowCount()) {
        PreviewImage->hide();
        return;
    }
    PreviewImage->show();
    const QString name = ItemCaption(index);
    const QString path = QDir(CurrentFolder).filePath(name);
    const uint8_t type = GetFileTypeFromExt(FileExtension(name).toLower());
    if (type == 0) {
        PreviewImage->hide();
        ShowText(78);
        return;
    }
    const filemanager::ThumbnailResult thumbnail
        = filemanager::MakeThumbnail(path, type, std::numeric_limits<uint32_t>::max());
    if (!thumbnail.Listed)
        return;  // the previous picture stays
    PreviewImage->setPixmap(QPixmap::fromImage(thumbnail.Image.scaled(120, 140)));
}

void TFileManagerForm::ListViewMouseMove(const QPoint& at)
{
    if (at == lastMouse_)
        return;
    lastMouse_ = at;
    if (ViewType != 0) {
        SetStatus(3, QString());
        return;
    }
    const QModelIndex index = ListView->indexAt(at);
    const QStandardItem* item = index.isValid() ? Items->item(index.row(), 0) : nullptr;
    if (item && item->data(UnreadableRole).toBool()) {
        SetStatus(3, Text(UnreadableText));
        return;
    }
    if (ListedHeaders.empty())
        return;
    if (!item || !item->data(HasHeadRole).toBool()) {
        SetStatus(3, QString());
        return;
    }
    const uint32_t head = item->data(HeadRole).toUInt();
    QString text = QStringLiteral(" Version ") + versionText(head);
    if (FileKind == fkStripe) {
        // By the item: a sort by a column moves the rows.
        const uint32_t depth = item->data(DepthRole).toUInt();
        text += QStringLiteral("  ");
        if (depth == 8)
            text += QStringLiteral(" 256 Color ");
        else if (depth == 24)
            text += QStringLiteral(" Full Color ");
    }
    SetStatus(3, text);
}

void TFileManagerForm::miAllViewClick()
{
    filemanager::ThumbnailLimit
        = miAllView->isChecked() ? filemanager::AllViewThumbnailLimit : filemanager::AfterAllViewThumbnailLimit;
    InitData(false, QString());
}
