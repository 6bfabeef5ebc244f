// The engine's lists of components by type: what they hold after the hierarchy changes, and that
// their order is always the hierarchy walk's, including after changes that a list kept in the
// order things were added would get wrong.
#include "platform/core/Core.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sh::test {
namespace {

// The label is what the tests read a list by, so a Mark is told apart by its text and not by its
// address. The copy cases expect a copied Mark to show the label of its source, which is why "B
// B1" appears twice in one of them.
class Mark : public Component {
    SH_COMPONENT(Mark, Component)
    std::string label;
};

class SubMark : public Mark {
    SH_COMPONENT(SubMark, Mark)
};

}  // namespace

SH_REFLECT(Mark, "TestIndexMark") {
    r.Field("label", &Mark::label);
}
SH_REFLECT(SubMark, "TestIndexSubMark") {}

namespace {

// Joins the labels with single spaces and puts none in front, so a list can be compared with one
// literal such as "A A1 B" and a mismatch prints the whole order.
template <class T>
std::string Labels(const std::vector<T*>& marks) {
    std::string out;
    for (const T* m : marks) out += (out.empty() ? "" : " ") + m->label;
    return out;
}

// What the engine's lists must agree with: a walk of the tree, each parent first.
void Walk(const GameObject& o, bool includeInactive, std::vector<Mark*>& out) {
    // Stopping here drops the whole subtree, which is right because nothing below a hidden object
    // is active in the hierarchy. The check is on the object and not the component, so a Mark that
    // is switched off still counts.
    if (!includeInactive && !o.activeInHierarchy()) return;
    for (Mark* m : o.GetComponents<Mark>()) out.push_back(m);
    for (const auto& child : o.children()) Walk(*child, includeInactive, out);
}

// Gives the order worked out afresh from the live tree, roots in their order, with no use of the
// engine's lists, so it can serve as the yardstick for them.
std::string Walked(const Engine& engine, bool includeInactive) {
    std::vector<Mark*> out;
    for (const auto& root : engine.roots()) Walk(*root, includeInactive, out);
    return Labels(out);
}

// A (A1), B (B1), C: made in the walk's order, and asked for once, so that each case starts
// from lists already sorted and numbered.
class ComponentIndexTest : public ::testing::Test {
public:  // the case table drives the fixture from outside
    void SetUp() override {
        engine.logger().SetEcho(false);
        a = Make("A");
        a1 = Make("A1", a);
        b = Make("B");
        b1 = Make("B1", b);
        c = Make("C");
        EXPECT_EQ(Labels(engine.FindComponents<Mark>()), "A A1 B B1 C");
    }

    // The new object becomes the last child of its parent, or the last root when there is none,
    // and its Mark carries the object's own name.
    GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
        GameObject* o = engine.CreateObject(name, parent ? parent->transform() : nullptr);
        Label(o, name);
        return o;
    }
    // Adds a further Mark on each call, even to an object that has one: labelling A1 again with
    // "A1+" lists that object twice, as "A1 A1+".
    Mark* Label(GameObject* o, const std::string& label) {
        Mark* m = o->AddComponent<Mark>();
        m->label = label;
        return m;
    }

    Engine engine;
    GameObject *a = nullptr, *a1 = nullptr, *b = nullptr, *b1 = nullptr, *c = nullptr;
    // Declared after the engine and so destroyed before it. One case ends with B still owned by
    // this tree, and B then goes away while the engine exists.
    std::unique_ptr<GameObject> building;  // a tree the engine does not hold yet
};

struct IndexCase {
    const char* name;
    std::function<void(ComponentIndexTest&)> change;
    const char* all;     // every one, hidden ones included
    const char* active;  // those on objects active in the hierarchy
};

// GoogleTest finds this by argument lookup when it describes a parameter; without it, it would
// print the raw bytes of the struct.
void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.name;
}

class IndexOrder : public ComponentIndexTest, public ::testing::WithParamInterface<IndexCase> {};

// Checks each list twice. The literals pin what the change should have done to the tree, and the
// walk then proves that the list agrees with the tree as it really stands.
TEST_P(IndexOrder, ListsHoldWhatTheTreeHoldsInTheWalksOrder) {
    const IndexCase& k = GetParam();
    k.change(*this);
    EXPECT_EQ(Labels(engine.FindComponents<Mark>(true)), k.all);
    EXPECT_EQ(Labels(engine.FindComponents<Mark>()), k.active);
    EXPECT_EQ(Labels(engine.FindComponents<Mark>(true)), Walked(engine, true));
    EXPECT_EQ(Labels(engine.FindComponents<Mark>()), Walked(engine, false));
}

// Every case starts from "A A1 B B1 C". In the first, A2 is made last but belongs to A, so a list
// in order of adding would read "A A1 B B1 C A2" where the walk gives "A A1 A2 B B1 C".
const IndexCase kIndexCases[] = {
    {"child_under_an_earlier_root", [](ComponentIndexTest& t) { t.Make("A2", t.a); },
     "A A1 A2 B B1 C", "A A1 A2 B B1 C"},
    {"child_under_the_last_object", [](ComponentIndexTest& t) { t.Make("C1", t.c); },
     "A A1 B B1 C C1", "A A1 B B1 C C1"},
    {"second_component_on_an_earlier_object", [](ComponentIndexTest& t) { t.Label(t.a1, "A1+"); },
     "A A1 A1+ B B1 C", "A A1 A1+ B B1 C"},
    {"tree_moved_under_a_later_object",
     [](ComponentIndexTest& t) { t.a->transform()->SetParent(t.b1->transform()); }, "B B1 A A1 C",
     "B B1 A A1 C"},
    {"child_moved_to_the_top", [](ComponentIndexTest& t) { t.a1->transform()->SetParent(nullptr); },
     "A B B1 C A1", "A B B1 C A1"},
    {"child_moved_after_its_siblings",
     [](ComponentIndexTest& t) {
         t.Make("A2", t.a);
         // Asking here leaves the list sorted with A2 in it, so the sibling move that follows is
         // alone in making that order stale.
         EXPECT_EQ(Labels(t.engine.FindComponents<Mark>()), "A A1 A2 B B1 C");
         t.a1->transform()->SetAsLastSibling();
     },
     "A A2 A1 B B1 C", "A A2 A1 B B1 C"},
    {"copy_under_an_earlier_object",
     [](ComponentIndexTest& t) { t.engine.Instantiate(*t.b, t.a->transform()); },
     "A A1 B B1 B B1 C", "A A1 B B1 B B1 C"},
    {"copy_at_the_top", [](ComponentIndexTest& t) { t.engine.Instantiate(*t.a); },
     "A A1 B B1 C A A1", "A A1 B B1 C A A1"},
    {"hidden_tree", [](ComponentIndexTest& t) { t.b->SetActive(false); }, "A A1 B B1 C", "A A1 C"},
    {"child_added_to_a_hidden_tree_then_shown",
     [](ComponentIndexTest& t) {
         t.b->SetActive(false);
         t.Make("B2", t.b);
         // Asked for while hidden, B2 must be left out along with B and B1; showing B again must
         // then bring back all three, with B2 after its sibling.
         EXPECT_EQ(Labels(t.engine.FindComponents<Mark>()), "A A1 C");
         t.b->SetActive(true);
     },
     "A A1 B B1 B2 C", "A A1 B B1 B2 C"},
    {"disabled_component",
     [](ComponentIndexTest& t) { t.b1->GetComponent<Mark>()->SetEnabled(false); }, "A A1 B B1 C",
     "A A1 B B1 C"},
    {"object_destroyed_before_the_frame_ends", [](ComponentIndexTest& t) { t.engine.Destroy(t.a); },
     "A A1 B B1 C", "A A1 B B1 C"},
    {"object_destroyed_after_the_frame",
     [](ComponentIndexTest& t) {
         t.engine.Destroy(t.a);
         // Destroy only queues the request, as the case before this shows; it is the frame that
         // empties the lists of A and A1.
         t.engine.Frame();
     },
     "B B1 C", "B B1 C"},
    {"component_destroyed_after_the_frame",
     [](ComponentIndexTest& t) {
         // Only the component goes. The object B stays, so its child B1 is still listed.
         t.engine.Destroy(t.b->GetComponent<Mark>());
         t.engine.Frame();
     },
     "A A1 B1 C", "A A1 B1 C"},
    {"scene_unloaded_one_root_kept",
     [](ComponentIndexTest& t) {
         t.engine.DontDestroyOnLoad(t.b);
         t.engine.DestroySceneObjects();
     },
     "B B1", "B B1"},
    {"scene_unloaded_a_kept_child_taken_to_the_top",
     [](ComponentIndexTest& t) {
         // A1 is not a root, and its parent A is unloaded, so it survives only by being lifted to
         // the top. D, made afterwards, must sort behind it.
         t.engine.DontDestroyOnLoad(t.a1);
         t.engine.DestroySceneObjects();
         t.Make("D");
     },
     "A1 D", "A1 D"},
    {"tree_moved_into_one_being_built",
     [](ComponentIndexTest& t) {
         t.building = std::make_unique<GameObject>("Building");
         // A GameObject constructed directly belongs to no engine, so moving B under it must take
         // both B and B1 out of the lists.
         t.b->transform()->SetParent(t.building->transform());
     },
     "A A1 C", "A A1 C"},
    {"tree_being_built_added_at_the_top",
     [](ComponentIndexTest& t) {
         t.building = std::make_unique<GameObject>("Building");
         t.b->transform()->SetParent(t.building->transform());
         // This Mark is added after B has moved in, yet N must come before B and B1, since a
         // parent's components precede those of its children.
         t.Label(t.building.get(), "N");
         t.engine.AddRoot(std::move(t.building));
     },
     "A A1 C N B B1", "A A1 C N B B1"},
};

// The case names become part of the test names, so they must be unique and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IndexOrder, ::testing::ValuesIn(kIndexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentIndexTest, ADerivedTypeIsListedUnderItsBaseInPlace) {
    auto* sub = a1->AddComponent<SubMark>();
    sub->label = "A1s";
    b->SetActive(false);
    Make("C1", c)->AddComponent<SubMark>()->label = "C1s";
    // With hidden objects included, each SubMark sits right after the plain Mark of its object,
    // because it was added second there.
    EXPECT_EQ(Labels(engine.FindComponents<Mark>(true)), "A A1 A1s B B1 C C1 C1s");
    EXPECT_EQ(Labels(engine.FindComponents<SubMark>(true)), "A1s C1s");
    EXPECT_EQ(engine.FindObjectOfType<SubMark>(), sub);
    // Hides A1 as well, and with it the first SubMark. B is hidden already, so C is now the first
    // object shown that has a Mark.
    a->SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<SubMark>()->label, "C1s") << "the first one shown";
    EXPECT_EQ(engine.FindObjectOfType<SubMark>(true), sub);
    EXPECT_EQ(engine.FindObjectOfType<Mark>()->label, "C");
}

// A visit is for reading, but one that changes the hierarchy must not take the engine down.
TEST_F(ComponentIndexTest, AVisitThatChangesTheHierarchyStaysOnLiveComponents) {
    std::string seen;
    int added = 0;
    engine.ForEachComponent<Mark>([&](Mark& m) {
        seen += m.label + " ";
        // Enough new ones to move the list in memory.
        if (added++ == 0)
            for (int i = 0; i < 100; ++i) Make("N" + std::to_string(i), a);
    });
    EXPECT_EQ(seen.substr(0, 13), "A A1 B B1 C N") << "what it added comes after the rest";
    // The 5 at the start plus the 100 made during the first visit: additions are visited in the
    // same pass.
    EXPECT_EQ(added, 105);
    EXPECT_EQ(engine.FindComponents<Mark>()[2]->label, "N0") << "in order again when next asked";

    std::vector<std::string> unloaded;
    engine.ForEachComponent<Mark>([&](Mark& m) {
        // The label is copied before the unload, because m itself is among the components that go.
        unloaded.push_back(m.label);
        engine.DestroySceneObjects();
    });
    EXPECT_EQ(unloaded, std::vector<std::string>{"A"}) << "the unloaded ones are not visited";
    EXPECT_TRUE(engine.FindComponents<Mark>(true).empty());
}

TEST_F(ComponentIndexTest, ChangesTellWhenTheListOfATypeMayDiffer) {
    struct Step {
        const char* what;
        std::function<void()> change;
        bool changes;
    };
    // The steps run in this order on one engine and build on each other: the SubMark added first
    // is the one later hidden, switched off and destroyed.
    const Step steps[] = {
        {"one added", [&] { b1->AddComponent<SubMark>(); }, true},
        {"one of its base type added", [&] { Label(c, "C+"); }, false},
        {"an object without one added", [&] { engine.CreateObject("Bare"); }, false},
        {"its object hidden and shown", [&] { b->SetActive(false), b->SetActive(true); }, false},
        {"it switched off", [&] { b1->GetComponent<SubMark>()->SetEnabled(false); }, false},
        {"its object's destroy asked for", [&] { engine.Destroy(b1); }, false},
        {"the frame that carries it out", [&] { engine.Frame(); }, true},
        {"a tree moved", [&] { a->transform()->SetParent(c->transform()); }, true},
    };
    for (const Step& s : steps) {
        // Read again before each step, so a step answers only for its own effect. After the last
        // one no SubMark is left, yet the count must still move: a new value means that the list
        // may differ, not that it does.
        const uint64_t before = engine.ComponentChanges<SubMark>();
        s.change();
        EXPECT_EQ(engine.ComponentChanges<SubMark>() != before, s.changes) << s.what;
    }
}

}  // namespace
}  // namespace sh::test
