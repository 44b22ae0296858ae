// The PDF name field of the print dialogs as a user fills it, and File >
// Printing answered into a PDF file: for tests that print by two tasks and
// check that each dialog offers its own task's last file.
#pragma once

#include "FrameInput.h"

#include "print/TPrint_F.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace lumora::test {

// Types pdf over what the field holds.
inline void typePdfName(QLineEdit* edit, const QString& pdf)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, pdf);
}

// An answer for a print dialog of type Form, given as its ExecModal: the
// name its PDF field offered goes into offered, pdf is typed over it and the
// ok button clicked (the cancel button when pdf is empty).
template <class Form>
std::function<int(QDialog&)> answerPdfDialog(
    QString& offered, const QString& pdf, QPushButton* Form::*ok, QPushButton* Form::*cancel)
{
    return [&offered, pdf, ok, cancel](QDialog& dialog) {
        auto* form = qobject_cast<Form*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        offered = form->PdfFileEdit->text();
        QTimer::singleShot(0, form, [form, pdf, ok, cancel] {
            if (pdf.isEmpty()) {
                QTest::mouseClick(form->*cancel, Qt::LeftButton);
                return;
            }
            typePdfName(form->PdfFileEdit, pdf);
            QTest::mouseClick(form->*ok, Qt::LeftButton);
        });
        return dialog.exec();
    };
}

// File > Printing answered by answerPdfDialog; the name it offered.
inline QString printDesignInto(TMainForm& frame, const QString& pdf)
{
    QString offered;
    const auto kept = frame.ExecModal;
    frame.ExecModal = answerPdfDialog(offered, pdf, &TTPrintForm::OKBtn, &TTPrintForm::CancelBtn);
    EXPECT_TRUE(clickMenuItem(frame, frameMenu(frame, "FileItem"), frameItem(frame, "FPrintingItem")));
    frame.ExecModal = kept;
    return offered;
}

} // namespace lumora::test
