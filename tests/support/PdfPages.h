// Reading printed PDF files back: each page rendered to a picture by
// ghostscript, for tests that check what a print job put where.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace lumora::test {

inline bool haveGhostscript()
{
    return !QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty();
}

// The pages of a PDF file the program wrote (its page objects are not
// compressed); -1 when it cannot be read.
inline int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray content = file.readAll();
    return int(content.count("/Type /Page\n") + content.count("/Type /Page\r") + content.count("/Type /Page "));
}

// A letter page with half-inch margins (7.5 x 10 inches printable) printing
// into the PDF file at path.
inline void makePdfPrinter(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
}

// The pages of a PDF rendered at dpi into folder (made when missing).
inline std::vector<QImage> renderPdfPages(const QString& pdf, const QString& folder, int dpi)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty() || !QDir().mkpath(folder))
        return {};
    QProcess process;
    process.start(gs, { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
        QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r%1").arg(dpi),
        QStringLiteral("-o"), folder + QStringLiteral("/page%d.png"), pdf });
    process.waitForFinished(60000);
    std::vector<QImage> pages;
    for (int i = 1;; ++i) {
        QImage page(folder + QStringLiteral("/page%1.png").arg(i));
        if (page.isNull())
            break;
        pages.push_back(page);
    }
    return pages;
}

// The top-left corner of the pixels darker than grayBelow; the page's size
// when there are none.
inline QPoint inkedTopLeft(const QImage& page, int grayBelow)
{
    int left = page.width(), top = page.height();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < grayBelow) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    return { left, top };
}

inline bool nearColour(QRgb c, int r, int g, int b, int tolerance = 40)
{
    return std::abs(qRed(c) - r) < tolerance && std::abs(qGreen(c) - g) < tolerance
        && std::abs(qBlue(c) - b) < tolerance;
}

} // namespace lumora::test
