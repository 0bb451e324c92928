// Expanding and collapsing with kept rows: the rows of the subtree are spliced out or in, and
// everything a reader of the layout sees must be what a full pass over the model gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "layout/GtRowLayout.h"
#include "rtl/DateUtils.h"

namespace {

// Builds a tree of tasks, toggles groups in it and checks that a layout which caught up with the
// edits matches one built from scratch on the same model. Tree makes the model, LinkAnswers turns
// the link index into text, and ExpectAsAFullPass compares rows, project span and links. The order
// matters: Rebuild comes before the edit and CatchUp after it, because there must be older rows to
// catch up from. Other tests cover layouts with a row filter and edits for which CatchUp has to
// return false and leave the rows alone. Day 0 is 1 March 2027 at 8:00.
TDateTime Day(int N) { return kwg::EncodeDate(2027, 3, 1) + N + 8.0 / 24; }

// Ten groups of 23 rows: four leaves, a subgroup (six tasks, one of them a group of three),
// eight more leaves; two plain tasks at the end. Links run along every group, between the
// groups' first leaves, from and into the subgroups, inside the deepest groups, and across
// far more rows than a short link spans.
struct Tree {
    // The tests index groups directly, up to Groups[9], Subs[9] and Deep[9], so a smaller count
    // would send them out of range.
    static constexpr int GroupCount = 10;
    // Declared before the model that is bound to it: members are destroyed in reverse order, so
    // the calendar outlives the model.
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    // All is in creation order, which is also the row order while everything is expanded, so
    // Groups[g] is All[23 * g]. Leaves takes only the plain tasks directly under a group, 12 for
    // each, so leaf i of group g is Leaves[12 * g + i]. The tests rely on both formulas.
    std::vector<TGtTask*> Groups, Subs, Deep, Leaves, All;

    Tree() {
        Model.SetDefaultCalendar(&Calendar);
        int day = 0;
        // Lengths cycle through 8, 16 and 24 hours and each task starts a day after the one
        // before: the fifth task has day 4, so it gets 8 + (4 % 3) * 8 = 16 hours. The links added
        // later may still move it.
        auto task = [&](TGtTask* parent) {
            TGtTask* t = parent ? Model.AddChildTask(parent) : Model.AddTask();
            t->Durations()->First()->SetStartAndHours(8 + (day % 3) * 8, Day(day));
            ++day;
            All.push_back(t);
            return t;
        };
        auto link = [&](TGtTask* a, TGtTask* b, TGtTaskDependency kind) {
            bool joined = false;
            Model.JoinRelationship(a, b, joined, kind);
        };
        for (int g = 0; g < GroupCount; ++g) {
            TGtTask* group = task(nullptr);
            Groups.push_back(group);
            std::vector<TGtTask*> leaves;
            for (int i = 0; i < 4; ++i)
                leaves.push_back(task(group));
            TGtTask* sub = task(group);
            Subs.push_back(sub);
            std::vector<TGtTask*> inSub;
            for (int i = 0; i < 6; ++i) {
                inSub.push_back(task(sub));
                if (i == 2) {
                    Deep.push_back(inSub.back());
                    // The deep group stays at index 2 while the vector grows, and its children
                    // land at 3 to 5. The remaining subgroup tasks follow at 6 to 8, and the links
                    // below depend on these positions.
                    for (int j = 0; j < 3; ++j)
                        inSub.push_back(task(inSub[2]));
                }
            }
            for (int i = 0; i < 8; ++i)
                leaves.push_back(task(group));
            // The chain steps over the subgroup. In group 0, leaves[3] is on row 4 and leaves[4]
            // on row 15 when all is expanded; collapsing the subgroup takes out 9 rows and brings
            // the second end to row 6, so a link can change its length without losing an end.
            for (size_t i = 1; i < leaves.size(); ++i)
                link(leaves[i - 1], leaves[i], ndFS);
            link(leaves[3], inSub[0], ndFS); // into the subgroup
            link(inSub[1], leaves[5], ndSS); // out of it
            link(inSub[3], inSub[5], ndFF);  // inside the deepest group
            link(inSub[4], inSub[7], ndSF);  // from the deepest group to its uncle
            Leaves.insert(Leaves.end(), leaves.begin(), leaves.end());
        }
        for (int i = 0; i < 2; ++i)
            task(nullptr);
        for (int g = 0; g + 1 < GroupCount; ++g)
            link(Groups[g]->Children()[0], Groups[g + 1]->Children()[0], ndSS);
        // Long ones: across the whole tree, and from a subgroup into a group far below.
        link(Leaves.front(), Leaves.back(), ndFF);
        // With everything expanded the long links run from row 1 to 229, from 30 to 164 and from
        // 55 to 231, so most toggles fall between their ends or hide one of them.
        link(Subs[1]->Children()[1], Groups[7]->Children()[2], ndFS);
        link(Deep[2]->Children()[0], All.back(), ndSS);
    }
};

// The address tells apart two links that join the same rows. It can be compared between layouts
// because both read the same model.
std::string Entry(const TGtRowLayout::TLinkEntry& e) {
    return std::to_string(e.Order) + ":" + std::to_string(e.RowP) + "-" + std::to_string(e.RowS) + "@" +
           std::to_string(reinterpret_cast<std::uintptr_t>(e.Relationship));
}

// What the index answers for windows of rows: the codes and what they stand for.
std::vector<std::string> LinkAnswers(const TGtRowLayout& Layout, TGtCustomModel& Model) {
    // The codes are written out along with the entries, so the kept index must agree on numbering
    // and order too, not just on the set of links found.
    std::vector<std::string> out;
    std::vector<int> near;
    // Single rows are tried one by one, bands reaching 4 rows further at every second row, and
    // bands reaching 300 further at every 76th. The last kind runs past the end of the 232 rows,
    // so a band beyond the last row is covered as well.
    for (int width : {0, 4, 300})
        for (int first = 0; first < Layout.Count(); first += 1 + width / 4) {
            // A refusal is recorded rather than skipped, so a layout whose links are out of date
            // cannot match one that answers.
            if (!Layout.LinksNear(&Model, first, first + width, near)) {
                out.push_back("stale");
                continue;
            }
            std::string line = std::to_string(first) + "+" + std::to_string(width) + ":";
            for (int code : near)
                line += " " + std::to_string(code) + "=" + Entry(Layout.LinkEntry(code));
            out.push_back(line);
        }
    return out;
}

// The kept layout against a full pass over the model as it is now.
void ExpectAsAFullPass(const TGtRowLayout& Kept, Tree& T, const std::string& What) {
    TGtRowLayout fresh;
    // Both layouts must use the same filter, otherwise their rows would differ for a reason that
    // has nothing to do with splicing.
    fresh.SetFilter(Kept.Filter());
    fresh.Rebuild(&T.Model);
    // Checked first, as the comparisons below mean little for a layout that does not match the
    // model. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(Kept.ValidFor(&T.Model)) << What;
    ASSERT_EQ(Kept.Rows(), fresh.Rows()) << What;
    // Goes over all tasks, not just those with rows, so that hidden tasks must also get the same
    // answer from both layouts.
    for (TGtTask* t : T.All)
        ASSERT_EQ(Kept.RowOf(&T.Model, t), fresh.RowOf(&T.Model, t)) << What << ", task " << t->ID();
    EXPECT_DOUBLE_EQ(Kept.ProjectStart(), fresh.ProjectStart()) << What;
    EXPECT_DOUBLE_EQ(Kept.ProjectFinish(), fresh.ProjectFinish()) << What;
    EXPECT_EQ(LinkAnswers(Kept, T.Model), LinkAnswers(fresh, T.Model)) << What;
}

// Every case gets its own tree. Before sets the state the rows are first laid out from, and Edit
// is what the kept layout has to catch up with.
TEST(RowSplice, AnExpansionOrCollapseGivesWhatAFullPassGives) {
    struct Case {
        const char* Name;
        std::function<void(Tree&)> Before; // before the rows are laid out
        std::function<void(Tree&)> Edit;
    };
    auto nothing = [](Tree&) {};
    auto move = [](TGtTask* t, int day) { t->Model()->MoveSegment(t->Durations()->First(), Day(day)); };
    const std::vector<Case> cases = {
        {"the first group collapses", nothing, [](Tree& t) { t.Groups[0]->SetExpanded(false); }},
        {"a group in the middle collapses", nothing, [](Tree& t) { t.Groups[5]->SetExpanded(false); }},
        {"the last group collapses", nothing, [](Tree& t) { t.Groups.back()->SetExpanded(false); }},
        {"a collapsed group expands", [](Tree& t) { t.Groups[4]->SetExpanded(false); },
         [](Tree& t) { t.Groups[4]->SetExpanded(true); }},
        {"a nested group collapses", nothing, [](Tree& t) { t.Subs[3]->SetExpanded(false); }},
        {"the deepest group collapses", nothing, [](Tree& t) { t.Deep[6]->SetExpanded(false); }},
        {"a group whose subgroup is collapsed collapses", [](Tree& t) { t.Subs[2]->SetExpanded(false); },
         [](Tree& t) { t.Groups[2]->SetExpanded(false); }},
        {"a group whose subgroup is collapsed expands",
         [](Tree& t) {
             t.Subs[2]->SetExpanded(false);
             t.Groups[2]->SetExpanded(false);
         },
         [](Tree& t) { t.Groups[2]->SetExpanded(true); }},
        {"a subgroup inside a collapsed group toggles", [](Tree& t) { t.Groups[1]->SetExpanded(false); },
         [](Tree& t) { t.Subs[1]->SetExpanded(false); }},
        {"a small group expands while most links have no rows",
         [](Tree& t) {
             // Eight collapsed groups leave 8 + 2 * 23 + 2 = 56 rows, and collapsing Deep[9] takes
             // away 3 more. The edit then brings back just those 3 rows.
             for (int g = 0; g < 8; ++g)
                 t.Groups[static_cast<size_t>(g)]->SetExpanded(false);
             t.Deep[9]->SetExpanded(false);
         },
         [](Tree& t) { t.Deep[9]->SetExpanded(true); }},
        {"a task without children toggles", nothing, [](Tree& t) { t.Leaves[7]->SetExpanded(false); }},
        {"a group with a long link out of its subgroup collapses", nothing,
         [](Tree& t) { t.Groups[1]->SetExpanded(false); }},
        {"a subgroup with the long link collapses", nothing, [](Tree& t) { t.Subs[1]->SetExpanded(false); }},
        {"several in a row, one of them back",
         [](Tree& t) { t.Groups[8]->SetExpanded(false); },
         [](Tree& t) {
             // Groups[2] ends as it began, while Groups[8] was collapsed before the layout and now
             // gains its rows. Deep[8] collapses after its group came back, so it changes rows
             // that the same batch of edits put in.
             t.Groups[2]->SetExpanded(false);
             t.Subs[6]->SetExpanded(false);
             t.Groups[8]->SetExpanded(true);
             t.Deep[8]->SetExpanded(false);
             t.Groups[2]->SetExpanded(true);
         }},
        {"a group and then its subgroup",
         nothing,
         [](Tree& t) {
             // The subgroup collapses while it has no row of its own. When the group expands again
             // it must show 14 rows instead of 23, because the 9 below the subgroup stay hidden.
             t.Groups[3]->SetExpanded(false);
             t.Subs[3]->SetExpanded(false);
             t.Groups[3]->SetExpanded(true);
         }},
        {"collapsed and expanded again", nothing,
         [](Tree& t) {
             // The rows end up the same as before, yet the layout still counts as out of date
             // until it catches up.
             t.Groups[6]->SetExpanded(false);
             t.Groups[6]->SetExpanded(true);
         }},
        {"a toggle, a date edit, a toggle", nothing,
         [move](Tree& t) {
             t.Groups[2]->SetExpanded(false);
             // Index 87 is the fourth leaf of group 7. The date edit sits between two toggles, so
             // catching up has to deal with both kinds of change in one go.
             move(t.Leaves[12 * 7 + 3], 400); // the project's finish now lies in group 7
             t.Groups[7]->SetExpanded(false);
         }},
        {"the task holding the finish collapses away", [move](Tree& t) { move(t.Subs[9]->Children()[4], 500); },
         [](Tree& t) { t.Subs[9]->SetExpanded(false); }},
        {"the task holding the start expands into view",
         [move](Tree& t) {
             // The early task has no row when the layout is first built, so the project start has
             // to be found again once the expansion shows it.
             t.Deep[4]->SetExpanded(false);
             move(t.Deep[4]->Children()[1], -60);
         },
         [](Tree& t) { t.Deep[4]->SetExpanded(true); }},
        {"a date edit first, then a collapse over it", [](Tree&) {},
         [move](Tree& t) {
             move(t.Leaves[12 * 5 + 1], 2);
             t.Groups[5]->SetExpanded(false);
         }},
    };
    for (const Case& c : cases) {
        Tree t;
        c.Before(t);
        TGtRowLayout layout;
        layout.Rebuild(&t.Model);
        c.Edit(t);
        // Makes sure the edit was noticed at all; without this, a CatchUp with nothing to do could
        // pass the case.
        ASSERT_FALSE(layout.ValidFor(&t.Model)) << c.Name;
        ASSERT_TRUE(layout.CatchUp(&t.Model)) << c.Name;
        ExpectAsAFullPass(layout, t, c.Name);
    }
}

TEST(RowSplice, WithTheRowFilterExpansionChangesNoRows) {
    Tree t;
    std::unordered_set<const TGtTask*> filter;
    for (size_t i = 0; i < t.All.size(); i += 2)
        filter.insert(t.All[i]);
    // Every second task leaves out the groups at odd positions, such as Groups[1] at index 23.
    // Adding all groups makes sure that the ones toggled below are shown.
    for (TGtTask* g : t.Groups)
        filter.insert(g);
    TGtRowLayout layout;
    layout.SetFilter(&filter);
    layout.Rebuild(&t.Model);
    // A copy, since the layout's own rows are what the test compares it with after catching up.
    const std::vector<TGtTask*> rows = layout.Rows();
    t.Groups[3]->SetExpanded(false);
    t.Subs[5]->SetExpanded(false);
    ASSERT_TRUE(layout.CatchUp(&t.Model));
    EXPECT_EQ(layout.Rows(), rows);
    ExpectAsAFullPass(layout, t, "filtered");
}

// The span is over the rows shown: a task the filter hides counts for it neither in a full pass
// nor when the span is taken again later, also when that task is the first top-level one.
TEST(RowSplice, WithTheRowFilterTheSpanIsThatOfTheRowsShown) {
    struct Case {
        const char* Name;
        std::function<bool(const Tree&, const TGtTask*)> Shown;
    };
    // Walks up the parents starting from the task itself, so a group counts as being inside itself
    // and its own row is hidden too.
    auto inGroup = [](const TGtTask* Task, const TGtTask* Group) {
        for (const TGtTask* t = Task; t; t = t->Parent())
            if (t == Group)
                return true;
        return false;
    };
    const std::vector<Case> cases = {
        {"the first group hidden", [inGroup](const Tree& t, const TGtTask* x) { return !inGroup(x, t.Groups[0]); }},
        {"only the last two tasks", [](const Tree& t, const TGtTask* x) { return x == t.All.back() || x == t.All.end()[-2]; }},
        {"nothing shown", [](const Tree&, const TGtTask*) { return false; }},
    };
    // Works the span out from the shown rows alone. The first row sets both ends instead of being
    // compared with 0, and with no rows both stay 0, which is what the layout must report then.
    auto expectSpanOfRows = [](const TGtRowLayout& Layout, const std::string& What) {
        TDateTime start = 0, finish = 0;
        for (int r = 0; r < Layout.Count(); ++r) {
            const TGtTask* t = Layout.Task(r);
            start = r == 0 ? t->StartTime() : std::min(start, t->StartTime());
            finish = r == 0 ? t->FinishTime() : std::max(finish, t->FinishTime());
        }
        EXPECT_DOUBLE_EQ(Layout.ProjectStart(), start) << What;
        EXPECT_DOUBLE_EQ(Layout.ProjectFinish(), finish) << What;
    };
    for (const Case& c : cases) {
        Tree t;
        std::unordered_set<const TGtTask*> filter;
        for (const TGtTask* x : t.All)
            if (c.Shown(t, x))
                filter.insert(x);
        TGtRowLayout layout;
        layout.SetFilter(&filter);
        layout.Rebuild(&t.Model);
        expectSpanOfRows(layout, std::string(c.Name) + ", laid out");
        // The first plain task shown moves later: the span is taken again over the rows.
        for (TGtTask* x : layout.Rows())
            if (!x->HasChildren()) {
                // Parents are passed over and the loop stops after one move. With the first group
                // hidden this is Leaves[12]; with nothing shown no task moves.
                t.Model.MoveSegment(x->Durations()->First(), x->StartTime() + 3);
                break;
            }
        // Gives the layout something to catch up with even in the case where no task was moved.
        t.Groups[4]->SetExpanded(false);
        ASSERT_TRUE(layout.CatchUp(&t.Model)) << c.Name;
        expectSpanOfRows(layout, std::string(c.Name) + ", caught up");
        ExpectAsAFullPass(layout, t, c.Name);
    }
}

// The layout is built once and then only catches up, so each step starts from the result of the
// one before and a small error would carry on into later comparisons.
TEST(RowSplice, ManyTogglesAndDateEditsStayAsAFullPass) {
    Tree t;
    TGtRowLayout layout;
    layout.Rebuild(&t.Model);
    std::vector<TGtTask*> groups = t.Groups;
    groups.insert(groups.end(), t.Subs.begin(), t.Subs.end());
    groups.insert(groups.end(), t.Deep.begin(), t.Deep.end());
    // The fixed seed makes each run repeat the same steps, so the step number in a failure message
    // is enough to find it again.
    std::mt19937 random(12);
    for (int step = 0; step < 200; ++step) {
        const int toggles = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < toggles; ++i) {
            // The same group may be drawn twice in a step, which puts it back as it was, and a
            // group may be toggled while a parent hides it.
            TGtTask* g = groups[random() % groups.size()];
            g->SetExpanded(!g->Expanded());
        }
        if (random() % 3 == 0) {
            TGtTask* leaf = t.All[random() % t.All.size()];
            // The pick is from all tasks, so it can be a group despite the variable's name. Days
            // run from -100 to 299; the cast to int comes before the subtraction so that negative
            // days work.
            t.Model.MoveSegment(leaf->Durations()->First(), Day(static_cast<int>(random() % 400) - 100));
        }
        ASSERT_TRUE(layout.CatchUp(&t.Model)) << "step " << step;
        ExpectAsAFullPass(layout, t, "step " + std::to_string(step));
    }
}

TEST(RowSplice, AFullPassIsDueWhenTheRecordCannotTell) {
    struct Case {
        const char* Name;
        std::function<void(Tree&)> Edit;
    };
    const std::vector<Case> cases = {
        {"a task is added", [](Tree& t) {
             // A toggle that could be spliced comes with an edit that could not, so CatchUp must
             // not settle for the part it can handle.
             t.Groups[1]->SetExpanded(false);
             t.Model.AddChildTask(t.Groups[4]);
         }},
        {"a link goes", [](Tree& t) {
             t.Groups[1]->SetExpanded(false);
             t.Model.DeleteRelationship(t.Model.Relationships()->Items(3));
         }},
        {"a task moves to another parent", [](Tree& t) {
             // Leaf 40 belongs to group 3 (40 = 12 * 3 + 4), so its row leaves one group and joins
             // another.
             t.Leaves[40]->SetParent(t.Groups[0]);
             t.Groups[6]->SetExpanded(false);
         }},
        {"more toggles than the model remembers", [](Tree& t) {
             // The count is odd, so the group really ends up collapsed and the kept rows are out
             // of date.
             for (int i = 0; i < 301; ++i)
                 t.Groups[2]->SetExpanded(!t.Groups[2]->Expanded());
         }},
        {"too many groups apart", [](Tree& t) {
             for (TGtTask* g : t.Groups)
                 g->SetExpanded(false);
         }},
    };
    for (const Case& c : cases) {
        Tree t;
        TGtRowLayout layout;
        layout.Rebuild(&t.Model);
        const std::vector<TGtTask*> rows = layout.Rows();
        c.Edit(t);
        EXPECT_FALSE(layout.CatchUp(&t.Model)) << c.Name;
        // A refusal must come before any row is touched, so that the caller still holds a whole,
        // if older, layout.
        EXPECT_EQ(layout.Rows(), rows) << c.Name << ": the rows stay as they were";
    }
    // Rows of a pass that never ended are not caught up either.
    Tree t;
    TGtRowLayout layout;
    layout.Begin(&t.Model);
    layout.AppendSubtree(t.Groups[0]);
    t.Groups[0]->SetExpanded(false);
    EXPECT_FALSE(layout.CatchUp(&t.Model));
}

} // namespace
