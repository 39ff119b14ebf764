#include "KinshipGraph.h"

#include <algorithm>

namespace {

// Unordered pair of nodes as one key, never 0.
std::uint64_t PairKey(int x, int y)
{
    const auto lo = std::uint32_t(std::min(x, y));
    const auto hi = std::uint32_t(std::max(x, y));
    return ((std::uint64_t(hi) << 32) | lo) + 1;
}

} // namespace

void KinshipGraph::PairTable::clear(std::size_t expected)
{
    std::size_t capacity = 64;
    while (capacity < 2 * expected)
        capacity *= 2;
    m_keys.assign(capacity, 0);
    m_values.resize(capacity);
    m_used = 0;
}

double* KinshipGraph::PairTable::find(std::uint64_t key)
{
    const std::size_t mask = m_keys.size() - 1;
    for (std::size_t slot = (key * 0x9E3779B97F4A7C15ull) >> 40 & mask;; slot = (slot + 1) & mask) {
        if (m_keys[slot] == key)
            return &m_values[slot];
        if (m_keys[slot] == 0)
            return nullptr;
    }
}

double& KinshipGraph::PairTable::insert(std::uint64_t key, bool& added)
{
    if (2 * (m_used + 1) > m_keys.size())
        grow();
    const std::size_t mask = m_keys.size() - 1;
    for (std::size_t slot = (key * 0x9E3779B97F4A7C15ull) >> 40 & mask;; slot = (slot + 1) & mask) {
        if (m_keys[slot] == key) {
            added = false;
            return m_values[slot];
        }
        if (m_keys[slot] == 0) {
            m_keys[slot] = key;
            m_values[slot] = 0;
            ++m_used;
            added = true;
            return m_values[slot];
        }
    }
}

void KinshipGraph::PairTable::grow()
{
    std::vector<std::uint64_t> keys(m_keys.size() * 2, 0);
    std::vector<double> values(keys.size());
    const std::size_t mask = keys.size() - 1;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == 0)
            continue;
        std::size_t slot = (m_keys[i] * 0x9E3779B97F4A7C15ull) >> 40 & mask;
        while (keys[slot] != 0)
            slot = (slot + 1) & mask;
        keys[slot] = m_keys[i];
        values[slot] = m_values[i];
    }
    m_keys.swap(keys);
    m_values.swap(values);
}

KinshipGraph::KinshipGraph(int nodeCount)
    : m_dam(std::size_t(std::max(0, nodeCount)), -1), m_sire(m_dam.size(), -1),
      m_order(m_dam.size(), 0)
{
}

void KinshipGraph::setParents(int node, int dam, int sire)
{
    m_dam[std::size_t(node)] = dam;
    m_sire[std::size_t(node)] = sire;
}

std::vector<KinshipGraph::Cut> KinshipGraph::breakLoops(const std::vector<int>& starts)
{
    // Iterative depth-first search over parent links; a link to a node that
    // is still on the stack closes a cycle and is cut. The post-order it
    // leaves behind puts every ancestor before its offspring.
    enum : char
    {
        Unseen,
        OnStack,
        Done
    };
    const int count = nodeCount();
    std::vector<char> state(std::size_t(count), Unseen);
    std::vector<Cut> cuts;
    struct Frame
    {
        int node;
        int next; // 0: dam link next, 1: sire link next, 2: finished
    };
    std::vector<Frame> stack;
    int finished = 0;

    const auto run = [&](int start) {
        if (start < 0 || start >= count || state[std::size_t(start)] != Unseen)
            return;
        state[std::size_t(start)] = OnStack;
        stack.push_back({start, 0});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == 2) {
                state[std::size_t(frame.node)] = Done;
                m_order[std::size_t(frame.node)] = finished++;
                stack.pop_back();
                continue;
            }
            const bool damLink = frame.next == 0;
            ++frame.next;
            int& parent =
                damLink ? m_dam[std::size_t(frame.node)] : m_sire[std::size_t(frame.node)];
            if (parent < 0)
                continue;
            if (state[std::size_t(parent)] == OnStack) {
                Cut cut;
                cut.link = {frame.node, parent, damLink};
                // The stack from the parent up to this node is the cycle.
                auto from = std::find_if(stack.begin(), stack.end(),
                                         [parent](const Frame& f) { return f.node == parent; });
                for (; from != stack.end(); ++from)
                    cut.cycle.push_back(from->node);
                cuts.push_back(std::move(cut));
                parent = -1;
            } else if (state[std::size_t(parent)] == Unseen) {
                state[std::size_t(parent)] = OnStack;
                stack.push_back({parent, 0}); // invalidates frame
            }
        }
    };
    for (int start : starts)
        run(start);
    for (int node = 0; node < count; ++node)
        run(node);
    return cuts;
}

bool KinshipGraph::overlap(int x, int y) const
{
    if (!m_hasBits[std::size_t(x)] || !m_hasBits[std::size_t(y)])
        return false;
    const std::uint64_t* bx = &m_bits[std::size_t(x) * m_words];
    const std::uint64_t* by = &m_bits[std::size_t(y) * m_words];
    for (std::size_t w = 0; w < m_words; ++w) {
        if (bx[w] & by[w])
            return true;
    }
    return false;
}

double KinshipGraph::inbreedingOfCommon(int node)
{
    double& known = m_inbreeding[std::size_t(node)];
    if (known < 0)
        known = kinship(m_dam[std::size_t(node)], m_sire[std::size_t(node)]);
    return known;
}

// The tabular recursion: the younger of two different animals is replaced by
// its parents. Each call lowers the larger topological order of the pair, so
// the depth is bounded by the number of nodes.
double KinshipGraph::kinship(int x, int y)
{
    if (x < 0 || y < 0)
        return 0;
    if (x == y)
        return (1 + inbreedingOfCommon(x)) / 2;
    if (!overlap(x, y))
        return 0;
    const std::uint64_t key = PairKey(x, y);
    if (const double* known = m_kinship.find(key))
        return *known;
    const bool xYounger = m_order[std::size_t(x)] > m_order[std::size_t(y)];
    const int young = xYounger ? x : y;
    const int old = xYounger ? y : x;
    const double value =
        (kinship(m_dam[std::size_t(young)], old) + kinship(m_sire[std::size_t(young)], old)) / 2;
    bool added = false;
    m_kinship.insert(key, added) = value; // the recursion may have grown the table
    return value;
}

KinshipGraph::Coancestry KinshipGraph::coancestry(int a, int b)
{
    Coancestry result;
    m_inbreeding.assign(std::size_t(nodeCount()), -1);
    m_commonIndex.assign(std::size_t(nodeCount()), -1);
    m_hasBits.assign(std::size_t(nodeCount()), 0);
    m_words = 0;
    if (a < 0 || b < 0)
        return result;

    // Ancestors-or-self of each side; a node on both is a common ancestor.
    std::vector<char> side(std::size_t(nodeCount()), 0);
    std::vector<int> reached;
    const auto climb = [&](int start, char mark) {
        std::vector<int> todo{start};
        while (!todo.empty()) {
            const int node = todo.back();
            todo.pop_back();
            if (node < 0 || (side[std::size_t(node)] & mark))
                continue;
            if (side[std::size_t(node)] == 0)
                reached.push_back(node);
            side[std::size_t(node)] |= mark;
            todo.push_back(m_dam[std::size_t(node)]);
            todo.push_back(m_sire[std::size_t(node)]);
        }
    };
    climb(a, 1);
    climb(b, 2);
    std::sort(reached.begin(), reached.end(),
              [this](int x, int y) { return m_order[std::size_t(x)] < m_order[std::size_t(y)]; });
    int commonCount = 0;
    for (int node : reached) {
        if (side[std::size_t(node)] == 3) {
            m_commonIndex[std::size_t(node)] = commonCount++;
            result.common.push_back({node, 0});
        }
    }
    if (commonCount == 0)
        return result;

    // Parents come first in reached, so each node's set is complete before
    // its offspring read it.
    m_words = std::size_t(commonCount + 63) / 64;
    m_bits.assign(std::size_t(nodeCount()) * m_words, 0);
    for (int node : reached) {
        std::uint64_t* bits = &m_bits[std::size_t(node) * m_words];
        const int own = m_commonIndex[std::size_t(node)];
        if (own >= 0)
            bits[std::size_t(own) / 64] |= std::uint64_t(1) << (own % 64);
        for (int parent : {m_dam[std::size_t(node)], m_sire[std::size_t(node)]}) {
            if (parent < 0)
                continue;
            const std::uint64_t* up = &m_bits[std::size_t(parent) * m_words];
            for (std::size_t w = 0; w < m_words; ++w)
                bits[w] |= up[w];
        }
        m_hasBits[std::size_t(node)] = 1;
    }

    m_kinship.clear(4 * reached.size());
    result.value = kinship(a, b);

    // The same recursion run forwards: the weight of a pair is the sum of
    // (1/2)^steps over the ways the pair (a, b) reaches it. Every way that
    // ends on (A, A) is one pair of Wright's lines that meet only at A
    // (two lines through a shared younger animal stop there first), so A's
    // share is its weight times (1 + F_A) / 2. Pairs are taken by falling
    // larger order, which each step lowers.
    PairTable weights; // (larger order, smaller order) -> weight
    weights.clear(4 * reached.size());
    std::vector<std::uint64_t> pending; // a heap of the same keys, largest first
    std::vector<int> byOrder(std::size_t(nodeCount()), -1);
    for (int node : reached)
        byOrder[std::size_t(m_order[std::size_t(node)])] = node;
    const auto push = [&](int x, int y, double weight) {
        if (x < 0 || y < 0 || !overlap(x, y))
            return;
        const auto ox = std::uint32_t(m_order[std::size_t(x)]);
        const auto oy = std::uint32_t(m_order[std::size_t(y)]);
        // Orders as the key, so the heap hands out the larger order first.
        const std::uint64_t key = ((std::uint64_t(std::max(ox, oy)) << 32) | std::min(ox, oy)) + 1;
        bool added = false;
        weights.insert(key, added) += weight;
        if (added) {
            pending.push_back(key);
            std::push_heap(pending.begin(), pending.end());
        }
    };
    push(a, b, 1);
    std::vector<double> reachedWeight(std::size_t(commonCount), 0);
    while (!pending.empty()) {
        std::pop_heap(pending.begin(), pending.end());
        const std::uint64_t key = pending.back();
        pending.pop_back();
        const int young = byOrder[std::size_t((key - 1) >> 32)];
        const int old = byOrder[std::size_t((key - 1) & 0xffffffffu)];
        const double weight = *weights.find(key);
        if (young == old) {
            reachedWeight[std::size_t(m_commonIndex[std::size_t(young)])] += weight;
            continue;
        }
        push(m_dam[std::size_t(young)], old, weight / 2);
        push(m_sire[std::size_t(young)], old, weight / 2);
    }
    for (Contribution& common : result.common) {
        const double weight =
            reachedWeight[std::size_t(m_commonIndex[std::size_t(common.ancestor)])];
        if (weight > 0)
            common.share = weight * (1 + inbreedingOfCommon(common.ancestor)) / 2;
    }
    std::sort(result.common.begin(), result.common.end(),
              [](const Contribution& x, const Contribution& y) { return x.ancestor < y.ancestor; });
    return result;
}
