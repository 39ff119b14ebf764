#pragma once

#include <cstdint>
#include <vector>

// Distinct animals and their parents, for coancestries. Nodes are numbered
// 0..count-1 by the caller; -1 is an unknown parent. Parent links are given
// first, then breakLoops() makes the graph acyclic; only after that do the
// coancestry queries make sense.
class KinshipGraph
{
public:
    struct Link
    {
        int child = -1;
        int parent = -1;
        bool dam = false; // which of the child's two links
    };

    struct Contribution
    {
        int ancestor = -1;
        double share = 0; // the sum of its Wright path terms
    };

    struct Coancestry
    {
        double value = 0;
        // Every animal that is the first or an ancestor of the first and
        // also the second or an ancestor of the second, ordered by node,
        // with its share of value (0 when every path pair through it
        // meets at a younger animal first). The shares add up to value.
        std::vector<Contribution> common;
    };

    explicit KinshipGraph(int nodeCount);

    int nodeCount() const { return int(m_dam.size()); }
    void setParents(int node, int dam, int sire);
    int dam(int node) const { return m_dam[std::size_t(node)]; }
    int sire(int node) const { return m_sire[std::size_t(node)]; }

    // Depth-first from each start node in turn (dam before sire), then from
    // every node not reached yet in node order: every link that would close
    // a cycle is removed. cycle holds, for each cut link, the nodes of its
    // cycle from the link's parent to its child. Also fixes the topological
    // order the coancestry queries rely on: call it once, before them.
    struct Cut
    {
        Link link;
        std::vector<int> cycle;
    };
    std::vector<Cut> breakLoops(const std::vector<int>& starts);

    // Coancestry of a and b, split among their common ancestors by Wright's
    // paths (pairs of lines that meet only at the ancestor). Either may be
    // -1 (unknown): then 0 with no common ancestor.
    Coancestry coancestry(int a, int b);

    // Own inbreeding of a node found common by the last coancestry() call
    // (the coancestry of its parents).
    double inbreedingOfCommon(int node);

private:
    bool overlap(int x, int y) const;
    double kinship(int x, int y);
    std::size_t words() const { return m_words; }

    std::vector<int> m_dam;
    std::vector<int> m_sire;
    std::vector<int> m_order; // topological: every ancestor before its offspring

    // Working state of one coancestry() call: for each node that is an
    // ancestor-or-self of a or b, the set of common ancestors it descends
    // from (or is), as bits; two nodes are related only if theirs meet.
    std::vector<int> m_commonIndex; // node -> bit, -1 when not common
    std::vector<std::uint64_t> m_bits;
    std::vector<char> m_hasBits;
    std::size_t m_words = 0;
    // Pairs of nodes to numbers, open-addressed: the memo of the recursion
    // and the weights of the forward pass.
    class PairTable
    {
    public:
        void clear(std::size_t expected);
        // The value of key, or nullptr.
        double* find(std::uint64_t key);
        // The value of key, added as 0 when missing; added says which.
        double& insert(std::uint64_t key, bool& added);

    private:
        void grow();
        std::vector<std::uint64_t> m_keys; // 0: empty
        std::vector<double> m_values;
        std::size_t m_used = 0;
    };
    PairTable m_kinship;
    std::vector<double> m_inbreeding; // per node, < 0 until computed
};
