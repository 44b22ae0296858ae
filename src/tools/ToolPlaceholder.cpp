/*
 * Builds a small tool window with a single notice, whose text is made again whenever the window
 * title changes, because the palette sets the caption after construction. Closing it only asks the
 * palette to close the tool, and the palette then deletes the form.
 */
#include "tools/ToolPlaceholder.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "foundation/StringTable.h"
#include "tools/MainMenu.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const TStringTable& placeholderStrings()
{
    static TStringTable strings;
    static bool loaded = false;
    // The strings are shared by all placeholders; a load that reports failure is tried again at
    // the next call.
    if (!loaded)
        loaded = strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("ToolPlaceholder"));
    return strings;
}

} // namespace

TToolPlaceholderForm::TToolPlaceholderForm(int toolId, QWidget* owner) : QWidget(owner, Qt::Tool), toolId_(toolId)
{
    setObjectName(QStringLiteral("ToolPlaceholder%1").arg(toolId));
    setAttribute(Qt::WA_DeleteOnClose, false);
    ApplyProgramFont(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    lbNotice = new QLabel(this);
    lbNotice->setObjectName(QStringLiteral("lbNotice"));
    lbNotice->setWordWrap(true);
    layout->addWidget(lbNotice);
    resize(204, FormHeight);
    setNotice();
}

TToolPlaceholderForm::~TToolPlaceholderForm() = default;

void TToolPlaceholderForm::setNotice()
{
    lbNotice->setText(placeholderStrings().GetString(0).arg(windowTitle()));
}

void TToolPlaceholderForm::changeEvent(QEvent* event)
{
    // The label is null until the constructor has made it, and change events can arrive before
    // that.
    if (event->type() == QEvent::WindowTitleChange && lbNotice)
        setNotice();
    QWidget::changeEvent(event);
}

// The close box ends the tool through the palette once this handler is done,
// as every tool window does; the palette then frees the window.
void TToolPlaceholderForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    // A form that is no longer the one entered for its id must not close whichever tool is active
    // now.
    if (MainMenuForm && ToolFormOf(toolId_) == this)
        MainMenuForm->PostCloseActiveTool();
}

TToolForm* MakeToolPlaceholder(int toolId, QWidget* owner)
{
    return new TToolPlaceholderForm(toolId, owner);
}
