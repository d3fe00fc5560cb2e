// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/command_tree.h"

#include <string>

namespace {

// The mnemonic is a view into the pattern, so the nodes are valid only while the pattern's
// characters are.
struct PatternNode
{
    std::string_view mnemonic;
    bool optional = false;
    bool suffix = false;
};

std::vector<PatternNode> Nodes(std::string_view pattern)
{
    std::vector<PatternNode> nodes;
    // The leading '*' is dropped here; whether a pattern is common is checked against the caller's
    // flag instead.
    if (!pattern.empty() && pattern.front() == '*')
        pattern.remove_prefix(1);
    std::size_t start = 0;
    while (start < pattern.size()) {
        // A node is "NAME", "[:NAME]" or ":NAME"; brackets enclose the colon before the node.
        PatternNode n;
        // "SYSTem:ERRor[:NEXT]" gives SYSTem, ERRor and an optional NEXT; the ']' is stepped over
        // after the name.
        if (pattern[start] == '[') {
            n.optional = true;
            ++start;
        }
        if (pattern[start] == ':')
            ++start;
        std::size_t end = pattern.find_first_of(":[]", start);
        if (end == std::string_view::npos)
            end = pattern.size();
        n.mnemonic = pattern.substr(start, end - start);
        // "PORT#[:STATe]" gives PORT, taking a suffix, then an optional STATe.
        if (!n.mnemonic.empty() && n.mnemonic.back() == '#') {
            n.suffix = true;
            n.mnemonic.remove_suffix(1);
        }
        nodes.push_back(n);
        start = end;
        if (start < pattern.size() && pattern[start] == ']')
            ++start;
    }
    return nodes;
}

// Header nodes from `h` on against pattern nodes from `p` on, skipping optional ones.
bool Match(const std::vector<PatternNode> &pattern, std::size_t p,
           const std::vector<Mnemonic> &header, std::size_t h,
           std::vector<std::optional<long>> &suffixes)
{
    if (p == pattern.size())
        return h == header.size();
    const PatternNode &node = pattern[p];
    // A header node sent with a suffix matches only a '#' node; one sent without a suffix matches
    // either kind.
    if (h < header.size() && MnemonicMatches(node.mnemonic, header[h].name) &&
        (node.suffix || !header[h].suffix)) {
        suffixes[p] = header[h].suffix;
        if (Match(pattern, p + 1, header, h + 1, suffixes))
            return true;
        // Backtrack: the node was matched but the rest failed, so its suffix is cleared before
        // trying to skip it.
        suffixes[p].reset();
    }
    return node.optional && Match(pattern, p + 1, header, h, suffixes);
}

} // namespace

std::optional<std::vector<std::optional<long>>>
MatchCommandPattern(std::string_view pattern, bool common, const std::vector<Mnemonic> &header)
{
    // Common patterns match only common units, and the reverse.
    if ((pattern.front() == '*') != common)
        return std::nullopt;
    const std::vector<PatternNode> nodes = Nodes(pattern);
    // One slot per pattern node; skipped or suffix-free nodes stay empty, which
    // CommandCall::Suffix reads as 1.
    std::vector<std::optional<long>> suffixes(nodes.size());
    if (!Match(nodes, 0, header, 0, suffixes))
        return std::nullopt;
    return suffixes;
}
