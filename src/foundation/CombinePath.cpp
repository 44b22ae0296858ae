/*
 * Joins two path parts; an empty folder gives "/" plus name.
 */
#include "foundation/CombinePath.h"

QString CombinePath(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}
