// Every substring of the texts added so far, held as one suffix automaton:
// whether a text occurs inside any of them is answered in the time of its
// own length, and adding a text costs the time of its length. Texts are
// compared by UTF-16 code unit, case counting.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class SubstringIndex {
public:
    SubstringIndex();
    void Add(const QString& text);
    bool Contains(const QString& text) const;

private:
    struct State {
        int32_t Length = 0;
        int32_t Link = -1;
        int32_t FirstEdge = -1;
    };
    struct Edge {
        char16_t Unit = 0;
        int32_t Target = 0;
        int32_t Next = -1;
    };
    static uint64_t key(int32_t state, char16_t unit) { return uint64_t(uint32_t(state)) << 16 | unit; }
    int32_t target(int32_t state, char16_t unit) const;
    void setTarget(int32_t state, char16_t unit, int32_t to);
    int32_t newState(int32_t length, int32_t link);
    int32_t cloneOf(int32_t q, int32_t length);
    int32_t extend(int32_t last, char16_t unit);

    // (state, unit) -> index into edges_: open addressing, linear probing.
    int32_t* slotOf(uint64_t key);
    const int32_t* findSlot(uint64_t key) const;
    void grow();

    std::vector<State> states_;
    std::vector<Edge> edges_;
    std::vector<uint64_t> keys_;
    std::vector<int32_t> slots_;  // -1: free
};
