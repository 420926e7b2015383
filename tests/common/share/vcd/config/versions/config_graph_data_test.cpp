/*
 * Checks the tables of versions, conversion edges, check rules and default tags against three
 * references: a hand-written text file, a breadth-first search over the edge table, and real
 * checker runs on small configurations. For the graph tests the tables become a graph whose
 * checkers log the version they are asked about, so a conversion leaves its path in one shared
 * vector. That vector keeps growing until a test clears it, which has to happen before each
 * conversion whose path is compared. The rule tests lay default tags out as containers and compare
 * the tags, report text and bytes that come back.
 */
#include "common/share/vcd/config/versions/config_graph_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/config/config_buffer_helpers.h"
#include "common/share/vcd/config/config_tag_codecs.h"
#include "config_parts.h"
#include "support/config_blob_builder.h"

// The graph data, built into a graph with generic steps (which only write
// their target version) and recording checkers, and the real checkers on
// small configurations.
namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::fillPart;
using configtest::Findings;
using configtest::TagBytes;
using configtest::tagOfRecord;
using configtest::tagsOf;

using Versions = std::vector<std::uint32_t>;

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// Accepts whatever it is given and logs the version it was created for, not the one in the
// configuration. The log is a reference to a vector owned elsewhere, shared by the checkers of one
// graph, so the order of its entries is the order of the checks.
class RecordingChecker : public C_KIVConfigVersionManager {
public:
    RecordingChecker(Versions& checked, std::uint32_t version) : checked_(checked), version_(version) {}
    bool check(C_KIVConfigChameleon&) override {
        checked_.push_back(version_);
        return true;
    }

private:
    Versions& checked_;
    std::uint32_t version_;
};

// Owns everything the graph is built from: the graph is handed raw pointers to the steps and
// checkers, and the checkers refer to `checked` in this very object. A Built therefore has to stay
// where it was constructed for as long as its graph is used.
struct Built {
    C_KIVConversionGraph graph;
    std::vector<std::unique_ptr<C_KIVDefaultConfigVersionManager>> steps;
    std::vector<std::unique_ptr<RecordingChecker>> checkers;
    C_KIVResolutionIndependentManager independent;
    Versions checked;
    bool complete = false;

    // Creates one step for each edge row and one checker for each node row, in table order. The
    // pointer arrays are passed on without a length, so they must have as many entries as the
    // tables have rows, and entry i must belong to row i.
    Built() {
        std::vector<C_KIVConfigVersionManager*> stepPointers;
        for (const KIVConversionEdgeEntry& e : kivConversionEdges()) {
            steps.push_back(std::make_unique<C_KIVDefaultConfigVersionManager>(e.from, e.to));
            stepPointers.push_back(steps.back().get());
        }
        std::vector<C_KIVConfigVersionManager*> checkerPointers;
        for (const KIVVersionNodeEntry& n : kivVersionNodes()) {
            checkers.push_back(std::make_unique<RecordingChecker>(checked, n.version));
            checkerPointers.push_back(checkers.back().get());
        }
        // The result is kept rather than asserted, so that the test on the node order can report a
        // failed build.
        complete = buildKIVConversionGraph(graph, stepPointers.data(), &independent, checkerPointers.data());
    }
};

// Reads the versions marked by the latest search. The vector starts at the largest possible node
// count so that getVersions has room, and is then cut to the number it returns.
Versions marked(const C_KIVConversionGraph& graph) {
    Versions out(KIVConversionGraph_MaxNumberOfNodes);
    out.resize(graph.getVersions(out.data(), static_cast<std::uint32_t>(out.size())));
    return out;
}

// Reachability over the edge table, by breadth-first search.
class EdgeTable {
public:
    // Each edge is stored in both directions: the backward map answers which versions lead to a
    // target, the forward map where a version can go.
    EdgeTable() {
        for (const KIVConversionEdgeEntry& e : kivConversionEdges()) {
            forward_[e.from].insert(e.to);
            backward_[e.to].insert(e.from);
        }
    }
    // Every version from which `to` can be reached, `to` included.
    std::set<std::uint32_t> reaching(std::uint32_t to) const { return search(backward_, to); }
    // The start counts as seen from the outset, so a version always reaches itself, even without
    // an edge. Callers that mean a real step have to rule out equal versions themselves.
    bool reaches(std::uint32_t from, std::uint32_t to) const { return search(forward_, from).count(to) != 0; }
    bool isEdge(std::uint32_t from, std::uint32_t to) const {
        auto it = forward_.find(from);
        return it != forward_.end() && it->second.count(to) != 0;
    }

private:
    using Adjacency = std::map<std::uint32_t, std::set<std::uint32_t>>;
    // Collects the start and everything connected to it in the direction of the given map. A
    // version enters the queue only when its insertion into `seen` is new, so a cycle of edges
    // cannot keep the loop running.
    static std::set<std::uint32_t> search(const Adjacency& adjacency, std::uint32_t start) {
        std::set<std::uint32_t> seen{start};
        std::deque<std::uint32_t> queue{start};
        while (!queue.empty()) {
            const std::uint32_t v = queue.front();
            queue.pop_front();
            auto it = adjacency.find(v);
            // A version at the end of a path has no entry of its own in the map; it stays in the
            // result but leads no further.
            if (it == adjacency.end()) continue;
            for (std::uint32_t next : it->second) {
                if (seen.insert(next).second) queue.push_back(next);
            }
        }
        return seen;
    }

    Adjacency forward_;
    Adjacency backward_;
};

// True when both versions have 0x0F in their second-lowest byte and the same upper 16 bits.
// 0xB0C20F0A and 0xB0C20F0B pair up; 0x000A0F03 and 0x00080F06 do not, since 0x000A differs from
// 0x0008. Two equal versions with 0x0F there also count as a pair.
bool resolutionIndependentPair(std::uint32_t a, std::uint32_t b) {
    return ((a >> 8) & 0xFF) == 0x0F && ((b >> 8) & 0xFF) == 0x0F && (a >> 16) == (b >> 16);
}

// data/version_graph_tables.txt: the graph as written down by hand, read by
// a reader of its own so that a slip in the built tables shows.
struct WrittenRule {
    std::uint32_t tag = 0, flags = 0, size = 0;
    std::string record;  // "" without a default
};
// Edges and nodes are vectors because their order is compared with the built tables. Tables and
// records are looked up by name, and a name written twice keeps only its last entry, which then
// shows in the size checks.
struct WrittenGraph {
    struct Edge {
        std::uint32_t from, to;
        std::string step;
    };
    struct Node {
        std::uint32_t version;
        std::string table;
    };
    std::vector<Edge> edges;
    std::vector<Node> nodes;
    std::map<std::string, std::vector<WrittenRule>> tables;
    std::map<std::string, Bytes> records;  // whole tags
};

// Base 0 lets the text file mix notations: 0x12 is hexadecimal and 18 decimal, but a leading zero
// means octal, so 010 reads as 8. A word that does not start with a number throws.
std::uint32_t number(const std::string& word) { return static_cast<std::uint32_t>(std::stoul(word, nullptr, 0)); }

// Parses rules separated by semicolons, each a tag, its flags and optionally the name of a default
// record. For example, "18 R=116 D8" gives tag 18, size 116, record D8 and flags 0x101: 0x001 for
// the R and 0x100 for the written size. Without a third word the record name stays empty.
std::vector<WrittenRule> writtenRules(const std::string& text) {
    std::vector<WrittenRule> rules;
    std::istringstream in(text);
    std::string one;
    while (std::getline(in, one, ';')) {
        std::istringstream words(one);
        std::string tag, flags, record;
        words >> tag >> flags >> record;
        WrittenRule r;
        r.tag = number(tag);
        r.record = record;
        // The size has to be taken off before the letters are read; otherwise the equals sign and
        // the digits would be looked up as flag letters and reported.
        const std::size_t eq = flags.find('=');
        if (eq != std::string::npos) {
            r.size = number(flags.substr(eq + 1));
            r.flags |= 0x100;
            flags.resize(eq);
        }
        // The bits are spelled out as numbers instead of using the rule constants, so a change to
        // the value of a constant shows up as a difference from the text file.
        const std::map<char, std::uint32_t> letters = {
            {'R', 0x001}, {'A', 0x002}, {'H', 0x200}, {'L', 0x010}, {'P', 0x020}};
        for (char c : flags) {
            // EXPECT is needed here because a fatal assertion cannot be used in a function that
            // returns a value. The lookup is therefore guarded again below, and an unknown letter
            // is reported without being added.
            EXPECT_EQ(letters.count(c), 1u) << one;
            if (letters.count(c) != 0) r.flags |= letters.at(c);
        }
        rules.push_back(r);
    }
    return rules;
}

// Reads the rest of a record line as bytes in hexadecimal without a prefix. A run such as "[3 x
// FF]" arrives as the words "[3", "x" and "FF]" and adds three bytes of 0xFF. The count must
// follow the bracket without a space, since it is read from the same word.
Bytes writtenPayload(std::istringstream& in) {
    Bytes out;
    std::string word;
    while (in >> word) {
        if (word.front() == '[') {  // [n x XY]
            std::string times, value;
            in >> times >> value;
            // The count goes through number(), so 16 means sixteen, while the value is always
            // hexadecimal. The conversion stops at the closing bracket, which need not be removed.
            out.insert(out.end(), number(word.substr(1)), static_cast<std::uint8_t>(std::stoul(value, nullptr, 16)));
        } else {
            out.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
        }
    }
    return out;
}

// Reads the text file line by line, choosing the format by the first word. If the file cannot be
// opened the graph comes back empty, and the size assertions at the start of the calling test stop
// it.
WrittenGraph writtenGraph() {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/version_graph_tables.txt");
    WrittenGraph g;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind, a, b, c;
        words >> kind;
        if (kind == "edge") {
            // The first word after the kind is read and dropped; order comes from the position in
            // the file. Reusing `line` for the step name is possible because the stream holds its
            // own copy of the text.
            words >> a >> b >> c >> line;
            g.edges.push_back({number(b), number(c), line});
        } else if (kind == "node") {
            words >> a >> b >> c;
            g.nodes.push_back({number(b), c});
        } else if (kind == "table") {
            words >> a;
            std::string rest;
            std::getline(words, rest);
            g.tables[a] = writtenRules(rest);
        } else if (kind == "record") {
            words >> a >> b >> c;
            Bytes tag;
            // A record becomes a whole tag: id and payload length as two big-endian bytes each,
            // then the payload. Id 18 with length 116 starts 00 12 00 74. The length comes from
            // the text and is compared with the bytes actually listed, so a miscounted run is
            // noticed.
            const std::uint32_t id = number(b), length = number(c);
            tag.push_back(static_cast<std::uint8_t>(id >> 8));
            tag.push_back(static_cast<std::uint8_t>(id));
            tag.push_back(static_cast<std::uint8_t>(length >> 8));
            tag.push_back(static_cast<std::uint8_t>(length));
            const Bytes payload = writtenPayload(words);
            EXPECT_EQ(payload.size(), length) << a;
            tag.insert(tag.end(), payload.begin(), payload.end());
            g.records[a] = tag;
        } else {
            // A line of an unknown kind is a failure, so a misspelt keyword cannot silently drop
            // an entry.
            ADD_FAILURE() << line;
        }
    }
    return g;
}

// The size of a record covers its four header bytes as well as the payload, so this is the
// complete tag.
Bytes recordBytes(const KIVDefaultTagRecord& r) { return Bytes(r.bytes, r.bytes + r.size); }

// The tables that require a 116-byte tag 18 take D8 in its first layout.
const std::set<std::string> kLayout1Tables = {"T2", "T19", "T22", "T23"};

// Compares the built tables entry by entry with the text file. Counts are asserted first, because
// the loops index both sides with the same position.
TEST(ConfigGraphData, TablesAreTheWrittenOnes) {
    const WrittenGraph g = writtenGraph();
    ASSERT_EQ(g.edges.size(), KIVConversionEdgeCount);
    ASSERT_EQ(g.nodes.size(), KIVVersionNodeCount);
    ASSERT_EQ(g.tables.size(), 57u);
    ASSERT_EQ(g.records.size(), KIVDefaultTagRecordCount);

    const auto edges = kivConversionEdges();
    ASSERT_EQ(edges.size(), g.edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "edge " << i + 1);
        EXPECT_EQ(edges[i].from, g.edges[i].from);
        EXPECT_EQ(edges[i].to, g.edges[i].to);
        // Turned into a string so that the text is compared and not the address.
        EXPECT_EQ(std::string(edges[i].converter), g.edges[i].step);
    }

    const auto records = kivDefaultTagRecords();
    ASSERT_EQ(records.size(), g.records.size());
    for (const KIVDefaultTagRecord& r : records) {
        // The name must be known before at() is used, which would throw and hide the record's name
        // from the report.
        ASSERT_EQ(g.records.count(r.name), 1u) << r.name;
        EXPECT_EQ(recordBytes(r), g.records.at(r.name)) << r.name;
    }

    const auto nodes = kivVersionNodes();
    ASSERT_EQ(nodes.size(), g.nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const KIVVersionNodeEntry& n = nodes[i];
        SCOPED_TRACE(testing::Message() << "node " << i + 1 << " " << hex(n.version) << " " << n.table);
        EXPECT_EQ(n.version, g.nodes[i].version);
        // Fatal, because comparing rules makes no sense once the node points at a different table.
        ASSERT_EQ(std::string(n.table), g.nodes[i].table);
        const std::vector<WrittenRule>& written = g.tables.at(n.table);
        // A rule list has no stored length; it ends at the first entry whose flags are 0. The
        // assertion on the count then keeps the index into the written rules within range.
        std::size_t count = 0;
        while (n.rules[count].flags != 0) ++count;
        ASSERT_EQ(count, written.size());
        for (std::size_t k = 0; k < count; ++k) {
            SCOPED_TRACE(testing::Message() << "rule " << k + 1);
            const CheckRule& rule = n.rules[k];
            const WrittenRule& w = written[k];
            EXPECT_EQ(rule.tag, w.tag);
            EXPECT_EQ(rule.flags, w.flags);
            EXPECT_EQ(rule.size, w.size);
            if (w.record.empty()) {
                EXPECT_EQ(rule.defaultTag, nullptr);
                continue;
            }
            ASSERT_NE(rule.defaultTag, nullptr);
            Bytes expected = g.records.at(w.record);
            // The text file names D8 for these tables too, but the built rule has to point at the
            // first-layout record, so the expectation is swapped for just this record.
            if (kLayout1Tables.count(n.table) != 0 && w.record == "D8") {
                expected = recordBytes(kivLayout1Tag18Default());
            }
            // The rule stores only a pointer, so the length is taken from the tag header: length
            // bytes 00 74 give 4 + 116 = 120 bytes to compare.
            const std::size_t size = 4u + (std::size_t{rule.defaultTag[2]} << 8 | rule.defaultTag[3]);
            EXPECT_EQ(Bytes(rule.defaultTag, rule.defaultTag + size), expected);
        }
    }
}

TEST(ConfigGraphData, BuildsSixtySevenNodesInTheirFixedOrder) {
    // Written out in full, so that reordering the node table fails here even if the text file is
    // changed along with it.
    const Versions order{
        0xB0C20F0A, 0xB0C20F0B, 0x000A0F03, 0x000A0F08, 0x00080F06, 0x00080F07, 0xB0C20309, 0x000A0302, 0x000A0F04,
        0x00080305, 0xB0C20208, 0xB0C20508, 0xB0C20009, 0xB0C20109, 0xB0C20004, 0xB0C20005, 0xB0C20006, 0xB0C20007,
        0xB0C20008, 0xB0C20106, 0xB0C20108, 0xB0C20206, 0xB0C20506, 0xB0C20107, 0xB0C20407, 0xB0C20409, 0xB0C20307,
        0x00010001, 0x00020001, 0x00010002, 0x00010003, 0x00030001, 0x00070001, 0x00060001, 0x00070002, 0x00070003,
        0x00070102, 0x00070103, 0x000A0001, 0x000A0101, 0x00070303, 0x000A0301, 0x00070403, 0x000A0401, 0x000A0002,
        0x000A0102, 0x000A0402, 0x000A0F05, 0x000A0F09, 0x00080001, 0x00080002, 0x00080003, 0x00080102, 0x00080103,
        0x00080004, 0x00080104, 0x00080303, 0x00080304, 0x00080403, 0x00080404, 0x00080005, 0x00080105, 0x00080405,
        0x000E0F01, 0x000E0F02, 0x000A0F0A, 0x000A0F06};
    Built built;
    ASSERT_TRUE(built.complete);
    ASSERT_EQ(built.graph.nodeCount(), KIVVersionNodeCount);
    ASSERT_EQ(built.graph.edgeCount(), KIVConversionEdgeCount);
    Versions nodes;
    for (std::uint32_t i = 0; i < built.graph.nodeCount(); ++i) {
        nodes.push_back(built.graph.node(i).version);
        // Checks that each node was given a checker during the build.
        EXPECT_NE(built.graph.node(i).checker, nullptr) << hex(nodes.back());
    }
    EXPECT_EQ(nodes, order);
    EXPECT_EQ(kivVersionNodes().size(), KIVVersionNodeCount);
    EXPECT_EQ(kivConversionEdges().size(), KIVConversionEdgeCount);
    EXPECT_EQ(kivDefaultTagRecords().size(), KIVDefaultTagRecordCount);
}

// Every search towards every version marks exactly what the edge table
// says can reach it, in node order.
TEST(ConfigGraphData, SearchesMarkWhatTheEdgeTableReaches) {
    // One graph serves all targets, so marks left over from the previous search would appear as
    // extra versions.
    Built built;
    const EdgeTable edges;
    for (const KIVVersionNodeEntry& target : kivVersionNodes()) {
        SCOPED_TRACE(hex(target.version));
        ASSERT_TRUE(built.graph.findConversionPathTo(target.version));
        const std::set<std::uint32_t> expected = edges.reaching(target.version);
        // The expected set is sorted by value while the graph reports in node order, so the set is
        // only used as a filter while walking the nodes.
        Versions inNodeOrder;
        for (std::uint32_t i = 0; i < built.graph.nodeCount(); ++i) {
            if (expected.count(built.graph.node(i).version) != 0) inNodeOrder.push_back(built.graph.node(i).version);
        }
        EXPECT_EQ(marked(built.graph), inNodeOrder);
        EXPECT_EQ(built.graph.getVersionCount(), expected.size());
    }
}

// For every pair of versions: the search answers as the edge table (or the
// resolution-independent step) says, and the conversion walks edges of the
// table from the one version to the other, checking each version reached.
TEST(ConfigGraphData, EveryPairConvertsAlongEdgesOfTheTable) {
    // All pairs run on the same graph, one after another, so a search must not depend on what the
    // one before it left behind.
    Built built;
    const EdgeTable edges;
    for (const KIVVersionNodeEntry& from : kivVersionNodes()) {
        for (const KIVVersionNodeEntry& to : kivVersionNodes()) {
            SCOPED_TRACE(hex(from.version) + " to " + hex(to.version));
            // Edges serve a resolution-independent pair too where they join it.
            const bool joined = from.version != to.version && edges.reaches(from.version, to.version);
            // Applies where no edges lead from one version to the other. Equal versions with the
            // 0x0F byte land here too, because `joined` excludes them, and are then expected to be
            // checked twice under the same version.
            const bool independent = resolutionIndependentPair(from.version, to.version) && !joined;
            const bool reachable = independent || edges.reaches(from.version, to.version);
            ASSERT_EQ(built.graph.findConversionPath(from.version, to.version), reachable);
            if (!reachable) continue;

            C_KIVSplitConfig split;
            // Only the version word is filled in; that is enough, as the steps here write nothing
            // else and the checkers do not look at the content.
            bigEndian::store32(split.part1.buffer, from.version);
            C_KIVConfigChameleon view(&split);
            // The log still holds the previous pair, and its first and last entries are compared
            // below.
            built.checked.clear();
            ASSERT_TRUE(built.graph.convert(view));
            EXPECT_EQ(bigEndian::load32(split.part1.buffer), to.version);
            const Versions& checked = built.checked;
            ASSERT_FALSE(checked.empty());
            EXPECT_EQ(checked.front(), from.version);
            EXPECT_EQ(checked.back(), to.version);
            if (independent) {
                // A rewrite has no intermediate versions: one check of the source and one of the
                // target.
                EXPECT_EQ(checked.size(), 2u);
                continue;
            }
            // Starts at 1 because each entry is compared with its predecessor. A path that skips a
            // version, or passes through an unrelated one, has a neighbouring pair that is not an
            // edge.
            for (std::size_t i = 1; i < checked.size(); ++i) {
                EXPECT_TRUE(edges.isEdge(checked[i - 1], checked[i])) << hex(checked[i - 1]) << " " << hex(checked[i]);
            }
        }
    }
}

// Pins concrete results, where the pair test accepts any route along edges: which versions are
// marked, which of two ways is chosen, and when edges take precedence over rewriting the version.
TEST(ConfigGraphData, PathsAndMarksOfNamedCases) {
    Built built;
    C_KIVConversionGraph& graph = built.graph;
    struct Case {
        std::uint32_t target;
        Versions marked;
    };
    const Case cases[] = {
        {0xB0C20F0B,
         {0xB0C20F0A, 0xB0C20F0B, 0xB0C20309, 0xB0C20208, 0xB0C20508, 0xB0C20009, 0xB0C20109, 0xB0C20004, 0xB0C20005,
          0xB0C20006, 0xB0C20007, 0xB0C20206, 0xB0C20506, 0xB0C20107, 0xB0C20307}},
        {0x000E0F02, {0x000E0F01, 0x000E0F02}},
        {0x000A0F0A, {0x000A0F0A}},
        {0x000A0F05, {0x000A0302, 0x000A0F04, 0x00070303, 0x000A0301, 0x000A0F05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.target));
        ASSERT_TRUE(graph.findConversionPathTo(c.target));
        EXPECT_EQ(marked(graph), c.marked);
    }

    // Of the two ways from kavrel 1.1 to kavrel 4, the one through 1.2 and
    // 1.3 is taken.
    ASSERT_TRUE(graph.findConversionPath(0x00010001, 0x00070001));
    C_KIVSplitConfig split;
    bigEndian::store32(split.part1.buffer, 0x00010001);
    C_KIVConfigChameleon view(&split);
    built.checked.clear();
    ASSERT_TRUE(graph.convert(view));
    EXPECT_EQ(built.checked, (Versions{0x00010001, 0x00010002, 0x00010003, 0x00070001}));

    // Within one resolution-independent family the edges are taken where
    // they join the pair (6.0 to 6.1 re-encodes masks and zones); elsewhere
    // the version word is rewritten.
    struct Within {
        std::uint32_t from;
        std::uint32_t to;
        Versions steps;  // the sources of the planned steps; none: rewritten
    };
    const Within within[] = {
        {0xB0C20F0A, 0xB0C20F0B, {0xB0C20F0A}},
        {0x000A0F03, 0x000A0F09, {0x000A0F03, 0x000A0F08}},
        {0x00080F06, 0x00080F07, {0x00080F06}},
        {0x000E0F01, 0x000E0F02, {0x000E0F01}},
        {0x000E0F02, 0x000E0F01, {}},
        {0x000A0F05, 0x000A0F0A, {}},
    };
    for (const Within& w : within) {
        SCOPED_TRACE(hex(w.from) + " to " + hex(w.to));
        ASSERT_TRUE(graph.findConversionPath(w.from, w.to));
        // Four slots, as passed in the call, are enough for the listed cases, the longest of which
        // plans two steps.
        const ConversionEdge* planned[4];
        const std::uint32_t n = graph.plannedSteps(w.from, planned, 4);
        Versions sources;
        for (std::uint32_t i = 0; i < n; ++i) sources.push_back(planned[i]->source->version);
        EXPECT_EQ(sources, w.steps);
        // Tells the two kinds of path apart: the independent step holds the source version when it
        // is to do the rewrite and 0 when edges do the work. An empty plan alone would not show
        // that a rewrite is set up.
        EXPECT_EQ(built.independent.getSourceVersion(), w.steps.empty() ? w.from : 0u);
    }

    // Above the bound nothing is touched; without a node nothing converts.
    bigEndian::store32(split.part1.buffer, 0xFF000001);
    built.checked.clear();
    EXPECT_TRUE(graph.convert(view));
    EXPECT_TRUE(built.checked.empty());
    // No node has this version, so there is no way to start; unlike the value above the bound,
    // this is a refusal.
    bigEndian::store32(split.part1.buffer, 0x00040001);
    EXPECT_FALSE(graph.convert(view));
}

// Goes both ways: each default named by a rule has to satisfy that rule, and each record has to be
// named by some rule. Names are collected as addresses, so a copy with the same bytes does not
// count as use.
TEST(ConfigGraphData, DefaultRecordsFitTheRulesThatNameThem) {
    std::set<const std::uint8_t*> named;
    for (const KIVVersionNodeEntry& node : kivVersionNodes()) {
        for (const CheckRule* rule = node.rules; rule->flags != 0; ++rule) {
            if (rule->defaultTag == nullptr) continue;
            SCOPED_TRACE(std::string(node.table) + " tag " + std::to_string(rule->tag));
            named.insert(rule->defaultTag);
            const TagBytes tag = tagOfRecord(rule->defaultTag);
            EXPECT_EQ(tag.id, rule->tag);
            // A default is only expected on a required tag.
            EXPECT_NE(rule->flags & RuleRequired, 0u);
            if ((rule->flags & RuleSize) != 0) {
                EXPECT_EQ(tag.payload.size(), rule->size);
            }
        }
    }
    for (const KIVDefaultTagRecord& record : kivDefaultTagRecords()) {
        SCOPED_TRACE(record.name);
        EXPECT_EQ(named.count(record.bytes), 1u);
        EXPECT_EQ(record.size, 4 + tagOfRecord(record.bytes).payload.size());
        // This system's reader of the tag takes it.
        const Bytes blob = ContainerBuilder(1).raw(Bytes(record.bytes, record.bytes + record.size)).end().bytes();
        // The record is wrapped in a container of its own, so the decoder meets it as it would
        // meet a tag in a configuration. Anything but a refusal is accepted.
        C_KIVConfigDecoder decoder;
        ASSERT_TRUE(decoder.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))));
        EXPECT_NE(checkKIVConfigTag(decoder), KIVConfigTagCheck::Refused);
    }
    EXPECT_EQ(named.count(kivLayout1Tag18Default().bytes), 1u);
}

// The first-layout record is D8 before its second-layout rewrite.
TEST(ConfigGraphData, Layout1DefaultBecomesD8) {
    const KIVDefaultTagRecord& layout1 = kivLayout1Tag18Default();
    // Records are picked by position; the name is asserted so that an insertion ahead of it does
    // not quietly change which record is tested.
    const KIVDefaultTagRecord& d8 = kivDefaultTagRecords()[7];
    ASSERT_STREQ(d8.name, "D8");
    C_KIVContainer part;
    fillPart(part, ContainerBuilder(0x00010003).raw(Bytes(layout1.bytes, layout1.bytes + layout1.size)).end().bytes());
    // The rewrite works on the part's own buffer, so the tags are read back from the same part
    // afterwards.
    ASSERT_TRUE(tag18ToLayout2(part.buffer, KIVConfigPartSize));
    EXPECT_EQ(tagsOf(part), (std::vector<TagBytes>{tagOfRecord(d8.bytes)}));
}

// Nodes with the same table name must point at the same rule array, not at an equal copy. The
// lookup by version must likewise return the entry in the table itself, and null for a version
// without a node.
TEST(ConfigGraphData, NodesSharingATableShareItsRules) {
    std::map<std::string, const CheckRule*> tables;
    for (const KIVVersionNodeEntry& node : kivVersionNodes()) {
        auto [it, inserted] = tables.emplace(node.table, node.rules);
        if (!inserted) {
            EXPECT_EQ(it->second, node.rules) << node.table;
        }
        EXPECT_EQ(kivVersionNode(node.version), &node);
    }
    EXPECT_EQ(tables.size(), 57u);
    EXPECT_EQ(kivVersionNode(0x00040001), nullptr);
}

// A part 1 made of the defaults of a table's required rules passes that
// table's check unchanged.
TEST(ConfigGraphData, RequiredDefaultsPassTheirOwnChecker) {
    for (const KIVVersionNodeEntry& node : kivVersionNodes()) {
        ContainerBuilder part1(node.version);
        bool complete = true;
        for (const CheckRule* rule = node.rules; rule->flags != 0; ++rule) {
            if ((rule->flags & RuleRequired) == 0) continue;
            // A required tag without a default cannot be supplied here, so the whole node is left
            // out instead of failing.
            if (rule->defaultTag == nullptr) {
                complete = false;
                break;
            }
            const TagBytes tag = tagOfRecord(rule->defaultTag);
            part1.tag(tag.id, tag.payload);
        }
        if (!complete) continue;
        SCOPED_TRACE(node.table);
        C_KIVSplitConfig split;
        fillPart(split.part1, part1.end().bytes());
        // The copy spans the whole part, including the bytes behind the end of the tags, so stray
        // writes there are caught as well.
        const Bytes before(split.part1.buffer, split.part1.buffer + KIVConfigPartSize);
        C_KIVConfigChameleon view(&split);
        C_KIVConfigChecker checker(node.rules, 0);
        Findings findings;
        checker.setReport(&findings);
        EXPECT_TRUE(checker.check(view));
        // A pass alone is not enough: a checker that filled in or removed something could also
        // pass, but would leave text here.
        EXPECT_EQ(findings.text, "");
        EXPECT_EQ(Bytes(split.part1.buffer, split.part1.buffer + KIVConfigPartSize), before);
    }
}

// Runs the real checker of one version on the given parts and keeps the outcome. The view points
// at `split` in the same object, so `split` has to be declared first and the object must not be
// copied. The checker ends with the constructor, while its report stays in `findings`.
struct Checked {
    C_KIVSplitConfig split;
    C_KIVConfigChameleon view{&split};
    Findings findings;
    bool passed = false;

    Checked(std::uint32_t version, const Bytes& part1, const Bytes& part2 = {}) {
        fillPart(split.part1, part1);
        if (!part2.empty()) fillPart(split.part2, part2);
        // The node is used without a null check, so the version must be one from the node table.
        C_KIVConfigChecker checker(kivVersionNode(version)->rules, 0);
        checker.setReport(&findings);
        passed = checker.check(view);
    }
};

TEST(ConfigGraphData, CheckersOfNamedVersions) {
    // Positions in the record list: 0 holds the default for tag 8 that is filled in below, 5 one
    // for tag 1, and 9, further down, one for tag 18.
    const TagBytes d1 = tagOfRecord(kivDefaultTagRecords()[0].bytes);
    const TagBytes tag1 = tagOfRecord(kivDefaultTagRecords()[5].bytes);
    const TagBytes script{17, {1, 0, 1, 0, 'x'}};

    // Motion 4 fills in D1; motion 6 VGA has no default for tag 8.
    const Checked motion4(0xB0C20004, ContainerBuilder(0xB0C20004).tag(1, tag1.payload).end().bytes());
    EXPECT_TRUE(motion4.passed);
    // The filled-in tag comes after the one already present.
    EXPECT_EQ(tagsOf(motion4.split.part1), (std::vector<TagBytes>{tag1, d1}));
    EXPECT_EQ(motion4.findings.text, "filled in missing tag 08\n");
    const Checked vga(0xB0C20206, ContainerBuilder(0xB0C20206).tag(18, {1, 2}).end().bytes());
    EXPECT_FALSE(vga.passed);

    // Mob 1 keeps the script in part 2 only.
    const Checked mob(0x000E0F01, ContainerBuilder(0x000E0F01).tag(17, script.payload).tag(37, {1}).end().bytes(),
                      ContainerBuilder(0x08000110).tag(17, script.payload).end().bytes());
    EXPECT_TRUE(mob.passed);
    // Reports print tag numbers in hexadecimal, so 11 is tag 17 here and 24 below is tag 36.
    EXPECT_EQ(mob.findings.text, "found unexpected tag 11\n");
    EXPECT_EQ(tagsOf(mob.split.part1), (std::vector<TagBytes>{{37, {1}}}));
    EXPECT_EQ(tagsOf(mob.split.part2), (std::vector<TagBytes>{script}));

    // Kavrel 5.5 PAL: part 2's different tag 36 gives way to part 1's.
    const Bytes mine(40, 0x36);
    // Same length as the other payload, so the two tags differ in content alone.
    const Bytes theirs(40, 0x63);
    const TagBytes tag9{9, {0xD0, 0x00, 0x14, 0x00, 0xF0, 0x80}};
    const TagBytes tag18 = tagOfRecord(kivDefaultTagRecords()[9].bytes);
    const TagBytes tag24{24, {0x0C, 0x11}};
    const Checked kavrel(0x000A0001,
                         ContainerBuilder(0x000A0001)
                             .tag(36, mine)
                             .tag(18, tag18.payload)
                             .tag(9, tag9.payload)
                             .tag(24, tag24.payload)
                             .end()
                             .bytes(),
                         ContainerBuilder(0x08000110).tag(36, theirs).tag(17, script.payload).end().bytes());
    EXPECT_TRUE(kavrel.passed);
    EXPECT_EQ(kavrel.findings.text, "overwrote differing shared tag 24\n");
    // Tag 36 stood first in part 2 and is now last: the old one is gone and part 1's follows the
    // remaining tags. The script, which only part 2 has, is left as it was.
    EXPECT_EQ(tagsOf(kavrel.split.part2), (std::vector<TagBytes>{script, {36, mine}}));
}

}  // namespace
