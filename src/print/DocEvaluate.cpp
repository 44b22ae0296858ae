/*
 * Computes the value of an arithmetic text by recursive descent, working directly in doubles
 * without building a tree. Evaluate finds the sheet around its context and runs a Parser, whose
 * expression, term and factor levels give * and / precedence over + and -. A reference searches
 * that sheet, and a formula found there is evaluated by a nested Parser sharing the set of
 * formulas under evaluation, which is how a cycle is noticed. Errors are sticky: parsing may go on
 * with a meaningless number, and Run alone turns the flag into a failed result.
 */
#include "print/DocEvaluate.h"

#include "print/VQDocChart.h"
#include "print/VQDocFormula.h"
#include "print/VQDocInput.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheet.h"

#include <cmath>
#include <functional>
#include <set>

namespace {

// MaxDepth is applied twice: to parentheses and signs within one text, and separately to the chain
// of formulas that refer to formulas.
constexpr int MaxLength = 1024;
constexpr int MaxDepth = 64;

// The search starts at the context itself, so a sheet finds itself. Without a sheet plain
// arithmetic still works and references fail.
VQDocSheet* sheetOf(VQDocObject* context)
{
    for (VQDocObject* at = context; at; at = at->Parent)
        if (auto* sheet = dynamic_cast<VQDocSheet*>(at))
            return sheet;
    return nullptr;
}

// Every element of the sheet, the values of Inputs and the cells of Charts.
void forEachElement(VQDocSheet& sheet, const std::function<bool(VQDocElement&)>& visit)
{
    for (const auto& element : sheet.Elements) {
        if (!visit(*element))
            return;
        if (auto* input = dynamic_cast<VQDocInput*>(element.get()); input && input->Value) {
            if (!visit(*input->Value))
                return;
        } else if (auto* chart = dynamic_cast<VQDocChart*>(element.get())) {
            for (const auto& cell : chart->Cells)
                if (!visit(*cell))
                    return;
        }
    }
}

class Parser {
public:
    Parser(VQDocSheet* sheet, const QByteArray& text, std::set<const VQDocFormula*>& visiting, int nesting)
        : sheet_(sheet), text_(text), visiting_(visiting), nesting_(nesting)
    {
    }

    TEvaluation Run()
    {
        if (text_.size() > MaxLength || nesting_ > MaxDepth)
            return {};
        // A complete parse must end at the end of the text: "2 3" yields 2 with at_ on the 3, and
        // so fails.
        const double v = expression(0);
        skipSpace();
        if (!ok_ || at_ != text_.size() || !std::isfinite(v))
            return {};
        return { true, v };
    }

private:
    double expression(int depth)
    {
        double v = term(depth);
        // The loop makes the operators left-associative: 10-4-3 goes 10, 6, 3.
        for (;;) {
            skipSpace();
            if (take('+'))
                v += term(depth);
            else if (take('-'))
                v -= term(depth);
            else
                return v;
        }
    }

    double term(int depth)
    {
        double v = factor(depth);
        for (;;) {
            skipSpace();
            if (take('*')) {
                v *= factor(depth);
            } else if (take('/')) {
                const double d = factor(depth);
                if (d == 0)
                    ok_ = false;
                else
                    v /= d;
            } else {
                return v;
            }
        }
    }

    double factor(int depth)
    {
        if (depth > MaxDepth || !ok_) {
            ok_ = false;
            return 0;
        }
        skipSpace();
        // A sign binds tighter than * and /, and each one costs a level of depth, so a long run of
        // signs is stopped too.
        if (take('-'))
            return -factor(depth + 1);
        if (take('+'))
            return factor(depth + 1);
        if (take('(')) {
            const double v = expression(depth + 1);
            skipSpace();
            if (!take(')'))
                ok_ = false;
            return v;
        }
        // The digits must follow the letter at once; "F 3" fails because no space is skipped here.
        if (take('I') || take('i'))
            return number();
        if (take('F') || take('f'))
            return reference(true);
        if (take('N') || take('n'))
            return reference(false);
        return number();
    }

    double number()
    {
        const qsizetype from = at_;
        while (at_ < text_.size() && (std::isdigit(uchar(text_[at_])) || text_[at_] == '.'))
            ++at_;
        bool ok = false;
        const double v = text_.mid(from, at_ - from).toDouble(&ok);
        if (!ok || at_ == from)
            ok_ = false;
        return v;
    }

    double reference(bool formula)
    {
        const qsizetype from = at_;
        while (at_ < text_.size() && std::isdigit(uchar(text_[at_])))
            ++at_;
        bool ok = false;
        const int serial = text_.mid(from, at_ - from).toInt(&ok);
        if (!ok || !sheet_) {
            ok_ = false;
            return 0;
        }
        // Starts out failed, so a serial that matches nothing needs no separate check.
        TEvaluation result;
        forEachElement(*sheet_, [&](VQDocElement& e) {
            if (formula && e.Kind == dkFormula && static_cast<VQDocFormula&>(e).Serial == serial) {
                result = formulaValue(static_cast<VQDocFormula&>(e));
                return false;
            }
            if (!formula && e.Kind == dkNumber && static_cast<VQDocNumber&>(e).Serial == serial) {
                result = fieldValue(static_cast<VQDocNumber&>(e).ValueText);
                return false;
            }
            return true;
        });
        if (!result.Ok)
            ok_ = false;
        return result.Value;
    }

    TEvaluation formulaValue(const VQDocFormula& f)
    {
        // Without an expression the formula counts with its typed value and cannot be part of a
        // cycle.
        if (f.Expression.isEmpty())
            return fieldValue(f.ValueText);
        if (!visiting_.insert(&f).second)
            return {};  // a cycle
        const TEvaluation result = Parser(sheet_, f.Expression, visiting_, nesting_ + 1).Run();
        // Only formulas still being evaluated stay in the set; otherwise the second reference in
        // "F2+F2" would look like a cycle.
        visiting_.erase(&f);
        return result;
    }

    // A field nobody has filled in yet counts as 0, as a blank cell does, so
    // a fresh sheet's totals read 0; text that is not a number stays an error.
    static TEvaluation fieldValue(const QByteArray& valueText)
    {
        if (valueText.trimmed().isEmpty())
            return { true, 0 };
        if (const auto v = ParseNumber(valueText))
            return { true, *v };
        return {};
    }

    void skipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
    }
    bool take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    VQDocSheet* sheet_;
    // Held by reference, so the text must outlive the Parser.
    const QByteArray& text_;
    std::set<const VQDocFormula*>& visiting_;
    int nesting_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

} // namespace

TEvaluation Evaluate(VQDocObject* context, const QByteArray& expression)
{
    std::set<const VQDocFormula*> visiting;
    // A formula evaluated from its own drawing is on the path already.
    if (auto* self = dynamic_cast<VQDocFormula*>(context))
        visiting.insert(self);
    return Parser(sheetOf(context), expression, visiting, 0).Run();
}
