/*
 * Checks the path texts of an object list for missing fonts when the list is read or saved. On
 * reading, each text is first fitted and laid out; then the list goes to TTextEditor together with
 * the installed vector fonts and a callback that asks the user. Lists without such texts, and
 * saves that are quiet or have nothing substituted, return true before that.
 */
#include "vector/MissingFonts.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "vector/RichTextLayout.h"
#include "vector/TextEditor.h"
#include "vector/VectorFontName.h"

#include <QFontDatabase>

const TGetVectorFontName& InstalledVectorFonts()
{
    // Filled on the first call; fonts installed later in the run are not noticed.
    static const TGetVectorFontName fonts = [] {
        TGetVectorFontName found;
        for (const QString& family : QFontDatabase::families())
            found.AddIfVectorFont(family);
        return found;
    }();
    return fonts;
}

bool CheckTextFonts(TVecList& list, bool beforeSave, uint8_t& fontsSubstituted, bool quiet)
{
    // A save lays texts out again only when a face was substituted.
    if (beforeSave && !fontsSubstituted)
        return true;
    bool texts = false;
    for (const auto& object : list)
        if (object->Kind == VecPathText && object->Words) {
            if (!beforeSave) {
                FitTextBox(*object);
                LayoutTextOnPath(*object);
            }
            texts = true;
        }
    if (!texts || (beforeSave && (!fontsSubstituted || quiet)))
        return true;
    const auto ask = [quiet](int entry) {
        // A quiet read still gets as far as the check, where each question is answered with no.
        if (quiet)
            return false;
        TStringTable strings;
        strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
        TMessageRequest request;
        request.Kind = mtConfirmation;
        request.Caption = QStringLiteral("Information");
        request.Text = strings.GetString(entry);
        request.Buttons = mbYes | mbNo;
        return RunMessageDialog(request) == mrYes;
    };
    return TTextEditor().CheckMissingFonts(list, beforeSave, InstalledVectorFonts(), fontsSubstituted, ask);
}
