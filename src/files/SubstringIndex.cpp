/*
 * Builds a suffix automaton over the added texts and answers substring queries by following one
 * edge per code unit. States and edges live in vectors and refer to each other by index, and each
 * state chains its edges through Next. A hash table from (state, unit) to edge index makes each
 * step quick. Add grows the automaton through extend, and Contains only reads it.
 */
#include "files/SubstringIndex.h"

#include <algorithm>

SubstringIndex::SubstringIndex()
{
    // State 0 is the root, standing for the empty string. Its link of -1 ends every walk along the
    // links.
    newState(0, -1);
}

namespace {

size_t slotHash(uint64_t key, size_t mask)
{
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

} // namespace

// Needs a non-empty table, which target checks first. The probe ends because slotOf keeps at least
// half of the slots free.
const int32_t* SubstringIndex::findSlot(uint64_t key) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t i = slotHash(key, mask);; i = (i + 1) & mask) {
        if (slots_[i] < 0)
            return nullptr;
        if (keys_[i] == key)
            return &slots_[i];
    }
}

// The slot of key, claimed (set to -1 for the caller to fill) when it was free.
int32_t* SubstringIndex::slotOf(uint64_t key)
{
    // Grows before probing, since grow moves every slot. With 64 slots the 33rd edge triggers it:
    // 33 * 2 = 66 exceeds 64.
    if ((edges_.size() + 1) * 2 > slots_.size())
        grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = slotHash(key, mask);; i = (i + 1) & mask) {
        if (slots_[i] < 0) {
            keys_[i] = key;
            return &slots_[i];
        }
        if (keys_[i] == key)
            return &slots_[i];
    }
}

// The size starts at 64 and doubles, so it stays a power of two, as the masking with size - 1
// requires. Slots are refilled from the edge chains, which hold all that the table needs.
void SubstringIndex::grow()
{
    const size_t size = std::max<size_t>(64, slots_.size() * 2);
    keys_.assign(size, 0);
    slots_.assign(size, -1);
    const size_t mask = size - 1;
    for (size_t state = 0; state < states_.size(); ++state)
        for (int32_t e = states_[state].FirstEdge; e >= 0; e = edges_[size_t(e)].Next) {
            const uint64_t k = key(int32_t(state), edges_[size_t(e)].Unit);
            size_t i = slotHash(k, mask);
            while (slots_[i] >= 0)
                i = (i + 1) & mask;
            keys_[i] = k;
            slots_[i] = e;
        }
}

int32_t SubstringIndex::target(int32_t state, char16_t unit) const
{
    if (slots_.empty())
        return -1;
    const int32_t* slot = findSlot(key(state, unit));
    return slot ? edges_[size_t(*slot)].Target : -1;
}

void SubstringIndex::setTarget(int32_t state, char16_t unit, int32_t to)
{
    int32_t* slot = slotOf(key(state, unit));
    if (*slot >= 0) {
        edges_[size_t(*slot)].Target = to;
        return;
    }
    *slot = int32_t(edges_.size());
    // The new edge goes to the head of the state's chain. The slot already holds its index, taken
    // from the size before this push.
    edges_.push_back(Edge { unit, to, states_[size_t(state)].FirstEdge });
    states_[size_t(state)].FirstEdge = *slot;
}

int32_t SubstringIndex::newState(int32_t length, int32_t link)
{
    states_.push_back(State { length, link, -1 });
    return int32_t(states_.size()) - 1;
}

// A copy of q's edges and link under a shorter length.
int32_t SubstringIndex::cloneOf(int32_t q, int32_t length)
{
    const int32_t clone = newState(length, states_[size_t(q)].Link);
    // setTarget may reallocate edges_, so the loop holds an index, not a reference.
    for (int32_t e = states_[size_t(q)].FirstEdge; e >= 0; e = edges_[size_t(e)].Next)
        setTarget(clone, edges_[size_t(e)].Unit, edges_[size_t(e)].Target);
    return clone;
}

// The standard step of a suffix automaton over several texts: the state
// reached from last by unit, made or split as needed.
int32_t SubstringIndex::extend(int32_t last, char16_t unit)
{
    const int32_t length = states_[size_t(last)].Length + 1;
    // The edge exists already, from an earlier text. After "ab", adding "b" finds state 2 of
    // length 2 where length 1 is needed, so a clone of length 1 takes over the root's edge and
    // becomes the link of state 2.
    if (const int32_t q = target(last, unit); q >= 0) {
        if (states_[size_t(q)].Length == length)
            return q;
        const int32_t clone = cloneOf(q, length);
        for (int32_t p = last; p >= 0 && target(p, unit) == q; p = states_[size_t(p)].Link)
            setTarget(p, unit, clone);
        states_[size_t(q)].Link = clone;
        return clone;
    }
    const int32_t current = newState(length, 0);
    int32_t p = last;
    for (; p >= 0 && target(p, unit) < 0; p = states_[size_t(p)].Link)
        setTarget(p, unit, current);
    if (p < 0)
        return current;
    const int32_t q = target(p, unit);
    if (states_[size_t(p)].Length + 1 == states_[size_t(q)].Length) {
        states_[size_t(current)].Link = q;
        return current;
    }
    // In "abb" the last b finds the root's edge leading to the state of "ab". A clone of length 1
    // then stands for "b" alone, and both longer states link to it.
    const int32_t clone = cloneOf(q, states_[size_t(p)].Length + 1);
    for (; p >= 0 && target(p, unit) == q; p = states_[size_t(p)].Link)
        setTarget(p, unit, clone);
    states_[size_t(q)].Link = clone;
    states_[size_t(current)].Link = clone;
    return current;
}

void SubstringIndex::Add(const QString& text)
{
    // Each text starts again at the root, so no substring spans two texts.
    int32_t last = 0;
    for (const QChar c : text)
        last = extend(last, c.unicode());
}

bool SubstringIndex::Contains(const QString& text) const
{
    int32_t state = 0;
    for (const QChar c : text) {
        state = target(state, c.unicode());
        if (state < 0)
            return false;
    }
    // An empty text takes no step and is always contained.
    return true;
}
