#include "foundation/StringTable.h"

#include "foundation/CombinePath.h"
#include "platform/IniFile.h"

#include <QFileInfo>

TStringTable MessageStrings;

namespace {

int sectionLength(const platform::TIniFile& file, const QString& section)
{
    const int count = file.ReadInteger(section, QStringLiteral("Length"), 0);
    return count > 0 && count <= TStringTable::MaxCount ? count : 0;
}

QString unescape(QString text)
{
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    return text;
}

} // namespace

bool TStringTable::LoadStrings(const QString& folder, const QString& languageName, const QString& section)
{
    strings_.clear();
    const platform::TIniFile english(CombinePath(folder, QStringLiteral("English.duv")));
    const platform::TIniFile language(CombinePath(folder, languageName + QStringLiteral(".duv")));
    const bool useEnglish = sectionLength(language, section) == 0;
    const platform::TIniFile& primary = useEnglish ? english : language;
    const int count = sectionLength(primary, section);
    if (count == 0)
        return false;
    strings_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString key = QString::number(i);
        QString text = primary.ReadString(section, key, QString());
        if (text.isEmpty())
            text = english.ReadString(section, key, QString());
        strings_.push_back(unescape(text));
    }
    return true;
}

QString TStringTable::GetString(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    return strings_[size_t(index)];
}
