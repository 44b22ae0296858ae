// Elements made by kind id, as a file names them, and the serial counters.
#include "print/VQDocArrow.h"
#include "print/VQDocBox.h"
#include "print/VQDocChart.h"
#include "print/VQDocColorChip.h"
#include "print/VQDocDate.h"
#include "print/VQDocEdit.h"
#include "print/VQDocFormula.h"
#include "print/VQDocImage.h"
#include "print/VQDocInput.h"
#include "print/VQDocLabel.h"
#include "print/VQDocLine.h"
#include "print/VQDocMemo.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheafImage.h"
#include "print/VQDocSheafLabel.h"
#include "print/VQDocSheafLine.h"
#include "print/VQDocSheet.h"
#include "print/VQDocSignature.h"
#include "print/VQDocTextImage.h"

#include <algorithm>

// The highest serials in use, shared by the whole program; RecountSerials sets them afresh from
// one sheet.
TDocSerials DocSerials;

void ResetCounters() { DocSerials = {}; }

namespace {

// Raises a counter to the element's serial and never lowers it, so the order of visits doesn't
// matter: 3, 7 and 5 leave 7. The casts are unchecked and rely on Kind matching the real class.
void countSerial(VQDocElement& e)
{
    if (e.Kind == dkNumber)
        DocSerials.Number = std::max(DocSerials.Number, static_cast<VQDocNumber&>(e).Serial);
    else if (e.Kind == dkFormula)
        DocSerials.Formula = std::max(DocSerials.Formula, static_cast<VQDocFormula&>(e).Serial);
}

} // namespace

void RecountSerials(VQDocSheet& sheet)
{
    // Starting from fresh counters keeps higher serials of an earlier sheet from surviving in the
    // maximum.
    ResetCounters();
    for (const auto& element : sheet.Elements) {
        countSerial(*element);
        if (element->Kind == dkInput) {
            // Numbers and formulas can sit inside an input or a chart, so the count goes one level
            // down to reach them. An input may have no value; chart cells are used unchecked and
            // must not be null.
            if (auto& value = static_cast<VQDocInput&>(*element).Value)
                countSerial(*value);
        } else if (element->Kind == dkChart) {
            auto& chart = static_cast<VQDocChart&>(*element);
            DocSerials.Chart = std::max(DocSerials.Chart, chart.Serial);
            for (const auto& cell : chart.Cells)
                countSerial(*cell);
        }
    }
}

// Makes an element of the given kind with starting values and hands its ownership to the caller.
// The kind may come straight from a file, so the caller must be ready for a null result.
std::unique_ptr<VQDocElement> CreateDocElement(uint8_t kind, VQDocObject* owner, const TDocRect& r)
{
    switch (kind) {
    case dkLine: return std::make_unique<VQDocLine>(owner, 0, 1, 0, r);
    case dkBox: return std::make_unique<VQDocBox>(owner, 0, 1, r);
    case dkColorChip: return std::make_unique<VQDocColorChip>(owner, 0, 0xFFFFFF, QByteArray(), r);
    // A signature, like the text image below, is made from its rectangle alone, so the owner
    // passed in doesn't reach it.
    case dkSignature: return std::make_unique<VQDocSignature>(r);
    case dkNumber: return std::make_unique<VQDocNumber>(owner, 5, QByteArray(), 0, 0, r);
    case dkFormula: return std::make_unique<VQDocFormula>(owner, 5, QByteArray(), QByteArray(), 0, 0, r);
    case dkDate: return std::make_unique<VQDocDate>(owner, 4, QByteArray(), r);
    case dkLabel: return std::make_unique<VQDocLabel>(owner, 4, "Label", r);
    case dkEdit: return std::make_unique<VQDocEdit>(owner, 4, QByteArray(), r);
    case dkMemo: return std::make_unique<VQDocMemo>(owner, 0, QByteArray(), r);
    case dkImage: return std::make_unique<VQDocImage>(owner, 0, QByteArray(), r);
    case dkInput: return std::make_unique<VQDocInput>(owner, 4, 1, 0, QByteArray(), 0, 0, r);
    case dkChart: return std::make_unique<VQDocChart>(owner, 4, dkNumber, 0, 0, 1, 1, r);
    case dkArrow: return std::make_unique<VQDocArrow>(owner, 0, r, TDocPoint {}, TDocPoint {}, TDocPoint {}, 4, QByteArray(), 0);
    case dkSheafImage: return std::make_unique<VQDocSheafImage>(owner, r);
    case dkSheafLabel: return std::make_unique<VQDocSheafLabel>(owner, 4, QByteArray(), r);
    case dkTextImage: return std::make_unique<VQDocTextImage>(r);
    case dkSheafLine: return std::make_unique<VQDocSheafLine>(owner, 0, 0, TDocPoint {}, TDocPoint {}, r);
    default: return nullptr;
    }
}
