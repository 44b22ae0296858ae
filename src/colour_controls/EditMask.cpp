#include "colour_controls/EditMask.h"

#include <QLineEdit>

void SetEditMask(QLineEdit* edit, const QString& mask)
{
    edit->clear();
    // The original's "9" is an optional digit; the kept-literals flag and
    // the blank character come after the semicolons.
    const QString pattern = mask.section(u';', 0, 0);
    edit->setInputMask(pattern.isEmpty() ? QString() : pattern + QStringLiteral("; "));
    edit->setProperty("lumoraMask", mask);
}

QString EditMaskOf(const QLineEdit* edit)
{
    return edit->property("lumoraMask").toString();
}

bool IsBlankMaskText(const QString& text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'-' && c != u':')
            return false;
    return true;
}
