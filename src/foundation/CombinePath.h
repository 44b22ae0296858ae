#pragma once

#include <QString>

// folder + name with exactly one "/" between them: none is added when the
// folder already ends with one.
QString CombinePath(const QString& folder, const QString& name);
