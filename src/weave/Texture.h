// The weave texture library: seven lists of items, read from the folders
// Found/{Plain,Twill,Satin}, Deriv/{Plain,Twill,Satin} and Special under a
// root folder. Folder and file names match without regard to case.
//
// Load first converts, once, the older layout (an ".inf" index per kind and
// numbered data files) into item files beside the data files and moves the
// old files into "OldBackup" only after their item file is written.
#pragma once

#include "foundation/MessageCode.h"
#include "weave/TextureItem.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

using TTextureItemList = std::vector<std::unique_ptr<TTextureItem>>;

class TTexture {
public:
    enum TGroup { grFoundation = 0, grDerivation = 1, grSpeciality = 2 };
    static constexpr int ListCount = 7;

    // The list of a group (0..2) and kind (0 Plain, 1 Twill, 2 Satin; the
    // speciality group has kind 0 only).
    TTextureItemList& Items(int group, int kind);
    const TTextureItemList& Items(int group, int kind) const;
    static bool ValidList(int group, int kind)
    {
        return group >= 0 && group <= 2 && kind >= 0 && kind <= (group == 2 ? 0 : 2);
    }

    // Converts any old library under root, then reads every list (missing
    // folders give empty lists; a bad item file is reported and skipped).
    bool Load(const QString& root);
    // The conversion: true when every index present was converted.
    bool CheckOldTextureFile(const QString& root);
    // Appends weave (when given) to item index of a list and writes the item.
    TMessageCode SaveItem(int group, int kind, const TVazBitData* weave, int index);
    void Clear();

    // Told each failure the load or the conversion reports (a form shows it).
    std::function<void(TMessageCode)> OnFailure;

    static QString GroupFolder(int group);
    static QString KindFolder(int kind);

private:
    TMessageCode convertIndex(const QString& root, int group, int kind);
    void report(TMessageCode code) const;

    std::array<TTextureItemList, ListCount> lists_;
};
