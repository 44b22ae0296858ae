// The error log's view of the open documents: the active document window's
// image, history and selection, and every document window of the frame.
#pragma once

#include "foundation/ErrorLog.h"

class TDocumentErrorLog : public IErrorLogDocuments {
public:
    bool ActiveDocumentFile(QString& fileName) const override;
    QStringList ActiveDocumentLines() const override;
    QStringList OpenDocumentLines() const override;
};
