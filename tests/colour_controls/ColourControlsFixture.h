// The setting every colour-window test runs in: folders pointed into a
// scratch folder (the colour folder too), the shipped texts loaded, message
// and file dialogs answered by the test, and an active document whose
// palette the palette window's grid shows.
#pragma once

#include "colour_controls/DIB256Palette.h"
#include "colour/Palette.h"
#include "colour_controls/PaletteWindow.h"
#include "colour_controls/CommonDialogs.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/Undo.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QDir>
#include <QFile>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Records every message request and answers from a queue (OK when empty).
class MessageAnswers {
public:
    // The handler keeps a pointer to this object, so the object must stay at one address until the
    // destructor puts the earlier handler back.
    MessageAnswers()
    {
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Shown.push_back(request);
            // The request is recorded before this check, so a test that queues no answers still
            // finds it in Shown, while the caller goes on as if OK had been pressed.
            if (Answers.empty())
                return mrOk;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
    }
    ~MessageAnswers() { SetMessageDialogHandler(previous_); }

    std::vector<TMessageRequest> Shown;
    std::deque<int> Answers;

private:
    TMessageDialogHandler previous_;
};

// Answers file dialogs and input boxes from queues (cancel when empty).
class DialogAnswers {
public:
    DialogAnswers()
    {
        // Installing a handler returns the one it replaces, which is kept so that the destructor
        // can put it back.
        previousFile_ = SetFileDialogHandler([this](const TFileDialogRequest& request) {
            FileRequests.push_back(request);
            // A null QString stands for a cancelled dialog, so a test must queue a path for each
            // file dialog it wants confirmed.
            if (Files.empty())
                return QString();
            const QString answer = Files.front();
            Files.pop_front();
            return answer;
        });
        previousInput_ = SetInputQueryHandler([this](const TInputQueryRequest& request, QString& value) {
            InputRequests.push_back(request);
            // On cancel the value is left as the caller passed it; it is overwritten only when an
            // answer is queued.
            if (Inputs.empty())
                return false;
            value = Inputs.front();
            Inputs.pop_front();
            return true;
        });
    }
    ~DialogAnswers()
    {
        SetFileDialogHandler(previousFile_);
        SetInputQueryHandler(previousInput_);
    }

    std::deque<QString> Files;
    std::deque<QString> Inputs;
    std::vector<TFileDialogRequest> FileRequests;
    std::vector<TInputQueryRequest> InputRequests;

private:
    TFileDialogHandler previousFile_;
    TInputQueryHandler previousInput_;
};

// The members are declared so that the scratch folder is destroyed last and the dialog handlers
// stay installed until the document and the palette form are gone. A test calls MakeDocument
// itself when it needs a document; until then document, view and paletteForm are null.
class ColourControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        QDir(scratch.path()).mkpath(QStringLiteral("data"));
        // The folder and the variable must be in place before InitProgramPaths runs, because a
        // path worked out earlier would point outside the scratch folder.
        setenv("XDG_DATA_HOME", QDir(scratch.path()).filePath(QStringLiteral("data")).toLocal8Bit().constData(), 1);
        InitProgramPaths();
        LoadConfiguration();
        MessageStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Message"));
        CommonStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
        // This is set after the paths and the configuration are loaded, so nothing those calls do
        // can replace it.
        ColorFolder = scratch.file(QStringLiteral("Color"));
        QDir().mkpath(ColorFolder);
    }

    void TearDown() override
    {
        // The global is a plain pointer to the form that paletteForm owns, so it is cleared before
        // that form is destroyed and never dangles.
        PaletteWindow = nullptr;
        document.reset();
        paletteForm.reset();
        unsetenv("XDG_DATA_HOME");
    }

    // An 8-bit document of width x height with background index 1 and a
    // palette of distinct colours; the palette window's grid shows it.
    void MakeDocument(int width = 40, int height = 20, uint16_t useColor = 30)
    {
        document = std::make_unique<TMainImageForm>();
        view = new VQLayerImage(document.get());
        document->iMainImage = view;
        // A failed ASSERT leaves only this helper, not the test that called it, so the members set
        // further down may then still be null.
        ASSERT_TRUE(document->FormCreate());
        TPalette& palette = *document->Palette;
        // Red equals the index, which alone keeps the 256 colours distinct. Blue wraps at 256:
        // entry 100 is red 100, green 155 and blue 44, from 300 - 256.
        for (int i = 0; i < 256; ++i)
            palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 3));
        palette.SetUseColor(useColor);
        // The count is one more than the highest index in use: the default 30 gives 31 colours,
        // indices 0 to 30.
        palette.SetColorCount(uint16_t(useColor + 1));
        std::array<RGBQUAD, 256> quads {};
        for (int i = 0; i < 256; ++i) {
            const TColorData& c = palette.GetColorData(i);
            // RGBQUAD stores blue first, so entry 100 becomes 44, 155, 100, 0.
            quads[size_t(i)] = RGBQUAD { c.GetBlue(), c.GetGreen(), c.GetRed(), 0 };
        }
        ASSERT_TRUE(view->Create(width, height, 8, 0x01000001, quads.data()));
        view->SetIndex(0);
        document->FormActivate();
        paletteForm = std::make_unique<TPaletteWindowBase>();
        PaletteWindow = paletteForm.get();
        paletteForm->DIB256Palette->SetPalette(&palette);
        // Index 5 lies within the colours in use for the default useColor of 30.
        paletteForm->DIB256Palette->SetChoiceIndex(5);
    }

    // Call this only after MakeDocument, since it dereferences document without a check.
    TPalette& designPalette() { return *document->Palette; }

    // An existing file is truncated first, and the QFile closes when it goes out of scope, so the
    // bytes are written out when the helper returns.
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened gives the same empty array as an empty file, so a test that must
    // tell them apart has to check for existence itself.
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    lumora::test::ScratchDir scratch;
    MessageAnswers messages;
    DialogAnswers dialogs;
    std::unique_ptr<TMainImageForm> document;
    VQLayerImage* view = nullptr;  // owned by the document
    std::unique_ptr<TPaletteWindowBase> paletteForm;
};
